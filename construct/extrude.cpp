// ConstExt: the side walls of a prism along Z from an outline in a coordinate file.
#include <string>

#include "app/ondrel.h"
#include "app/screen.h"
#include "console/console.h"
#include "construct/construct.h"
#include "construct/coordfile.h"
#include "construct/estimate.h"
#include "odlib/odlib.h"

namespace {

// Where the bottom node of an outline node lies: a fixed z for a 2D outline, a fixed
// offset from its own top for a 3D one.
struct Depth {
  bool is3D = false;
  double zTop = 0, zBottom = 0, zRel = 0;

  double Bottom(double top) const { return is3D ? top + zRel : zBottom; }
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

// The walls of the outline: every node gives its top and its bottom point, in this order (one
// point only where the two are the same everywhere), and every wall two faces.
template <typename Mesh>
class Walls {
 public:
  Walls(Mesh& mesh, const Depth& depth)
      : mesh_(mesh),
        depth_(depth),
        flat_(depth.is3D ? depth.zRel == 0 : depth.zTop == depth.zBottom) {}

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
  // The outline nodes of a mesh of `points` points.
  long NodesOf(long points) const { return flat_ ? points : points / 2; }

 private:
  struct Kept {
    long index;
    MeshPoint top;
  };
  MeshPoint BottomOf(const MeshPoint& top) const { return {top.x, top.y, depth_.Bottom(top.z)}; }
  long Bottom(long top) const { return flat_ ? top : top + 1; }
  // Two triangles: (top of P, top of N, bottom of P) and (bottom of N, top of N, bottom of P).
  void Wall(const Kept& p, const Kept& n) {
    MeshPoint bottomP = BottomOf(p.top), bottomN = BottomOf(n.top);
    mesh_.Face(p.index, n.index, Bottom(p.index), p.top, n.top, bottomP);
    mesh_.Face(Bottom(n.index), n.index, Bottom(p.index), bottomN, n.top, bottomP);
  }

  Mesh& mesh_;
  const Depth& depth_;
  bool flat_;
  long nodes_ = 0;
  Kept first_{}, last_{};
};

}  // namespace

void ConstExt() {
  clrscr();
  HeadingBox(Padded(18, "Construct Extrusion", 19), 3);
  if (VerStatus() != 0) return;
  AskCoordFileName();
  if (!OpenCoordFile()) return;
  Depth depth = AskDepth();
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
  // Every node gives its points and the walls: the faces follow from their number.
  FaceTelling faces = [&](flat_mesh::Faces& mesh, const MeshCounts& counts) {
    Walls walls(mesh, depth);
    long nodes = walls.NodesOf(counts.points);
    for (long i = 0; i < nodes; ++i) {
      CheckInterrupt();
      walls.Node(MeshPoint{0, 0, 0});
    }
    if (closePoly && nodes > 0) walls.Close();
  };
  if (!WriteFlatMesh(outline, RewindCoordFile, nullptr, faces)) {
    TooFewNodes();
    return;
  }
  CloseCoordFile();
}
