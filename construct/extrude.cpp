// ConstExt: the side walls of a prism along Z from an outline in a coordinate file.
#include <string>

#include "console/console.h"
#include "construct/construct.h"
#include "construct/coordfile.h"
#include "construct/estimate.h"
#include "construct/node_chunks.h"
#include "odlib/odlib.h"

namespace {

// Where the bottom node of an outline node lies: a fixed z for a 2D outline, a fixed
// offset from its own top for a 3D one.
struct Depth {
  bool is3D = false;
  double zTop = 0, zBottom = 0, zRel = 0;

  double Bottom(double top) const { return is3D ? top + zRel : zBottom; }
  // The top and the bottom are the same everywhere: one point a node, and no face.
  bool Flat() const { return is3D ? zRel == 0 : zTop == zBottom; }
  // The points of a node as a mesh2 block takes them from the file.
  NodePoints Points() const {
    NodePoints points;
    points.is3D = is3D;
    points.plane = zTop;
    points.twoPoints = !Flat();
    points.belowRelative = is3D;
    points.below = is3D ? zRel : zBottom;
    return points;
  }
};

Depth AskDepth() {
  Depth depth;
  depth.is3D = AskWord("Is Input File 3D (y/n)") != "n";
  if (depth.is3D) {
    AskDoubles("Z Relative Coordinate ", {&depth.zRel});
  } else {
    AskDoubles("Z Top      Coordinate ", {&depth.zTop});
    AskDoubles("Z Bottom   Coordinate ", {&depth.zBottom});
  }
  return depth;
}

// The point numbers of face `which` (0 or 1) of the wall from the node whose top is point `p`
// to the one whose top is point `n`: (top of P, top of N, bottom of P) and (bottom of N, top
// of N, bottom of P).
void WallFace(long p, long n, bool flat, int which, long* abc) {
  long bottomP = flat ? p : p + 1;
  abc[0] = which == 0 ? p : (flat ? n : n + 1);
  abc[1] = n;
  abc[2] = bottomP;
}

// The walls of the outline: every node gives its top and its bottom point, in this order (one
// point only where the two are the same everywhere), and every wall two faces.
template <typename Mesh>
class Walls {
 public:
  Walls(Mesh& mesh, const Depth& depth) : mesh_(mesh), depth_(depth), flat_(depth.Flat()) {}

  // The next outline node; from the second on, the wall from the node before.
  void Node(const MeshPoint& top) {
    long index = nodes_ * (flat_ ? 1 : 2);
    mesh_.Point(top);
    if (!flat_) mesh_.Point(BottomOf(top));
    if (nodes_ == 0) first_ = {index, top};
    if (nodes_ > 0) Wall(last_, {index, top});
    last_ = {index, top};
    ++nodes_;
  }
  // The wall from the last node back to the first.
  void Close() { Wall(last_, first_); }

 private:
  struct Kept {
    long index;
    MeshPoint top;
  };
  MeshPoint BottomOf(const MeshPoint& top) const { return {top.x, top.y, depth_.Bottom(top.z)}; }
  void Wall(const Kept& p, const Kept& n) {
    MeshPoint bottomP = BottomOf(p.top), bottomN = BottomOf(n.top);
    long a[3], b[3];
    WallFace(p.index, n.index, flat_, 0, a);
    WallFace(p.index, n.index, flat_, 1, b);
    mesh_.Face(a[0], a[1], a[2], p.top, n.top, bottomP);
    mesh_.Face(b[0], b[1], b[2], bottomN, n.top, bottomP);
  }

  Mesh& mesh_;
  const Depth& depth_;
  bool flat_;
  long nodes_ = 0;
  Kept first_{}, last_{};
};

// The walls of `nodes` outline nodes as a mesh2 block: their counts, and their faces by
// number, two a wall, the closing wall last.
MeshCounts WallCounts(long nodes, bool flat, bool close) {
  long walls = nodes - 1 + (close && nodes >= 2 ? 1 : 0);
  return {nodes * (flat ? 1 : 2), flat || walls < 0 ? 0 : 2 * walls};
}

FaceRule WallFaces(long nodes, bool flat) {
  long stride = flat ? 1 : 2;
  return [nodes, flat, stride](long k, long* abc) {
    long wall = k / 2;
    long next = wall + 1 < nodes ? wall + 1 : 0;
    WallFace(wall * stride, next * stride, flat, static_cast<int>(k % 2), abc);
  };
}

NodeMesh WallMesh(const Depth& depth, bool close) {
  NodeMesh mesh;
  mesh.points = depth.Points();
  bool flat = depth.Flat();
  mesh.counts = [flat, close](long nodes) { return WallCounts(nodes, flat, close); };
  mesh.faces = [flat](const MeshCounts& counts) {
    return WallFaces(flat ? counts.points : counts.points / 2, flat);
  };
  return mesh;
}

}  // namespace

void ConstExt() {
  if (!StartConstruction({18, "Construct Extrusion", 19}) || !OpenCoordFile()) return;
  Depth depth = AskDepth();
  if (depth.is3D) CheckBottoms(depth.zRel);
  bool closePoly = AskWord("Close Figure [last to first] (y/n) ") == "y";
  LongWork work;
  if (!work.Begin([&](const FileLines& file) { return WallSize(file, closePoly); })) return;
  auto outline = [&](auto& mesh) {
    Walls walls(mesh, depth);
    long nodes = 0;
    ForEachPoint(mesh, depth.is3D, depth.zTop, [&](const MeshPoint& top) {
      walls.Node(top);
      ++nodes;
    });
    if (nodes == 0) return false;
    if (closePoly) walls.Close();
    return true;
  };
  if (!WriteNodeMesh(outline, WallMesh(depth, closePoly))) {
    TooFewNodes();
    return;
  }
  // No completion line: the warning is the extrusion's last word.
  if (CloseCoordFile()) Print(NoInsideWarning());
}
