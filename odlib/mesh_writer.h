// The meshes of the constructions as the scene file holds them: triangle statements, or one
// mesh2 block of points given once and faces as point numbers. A construction tells its mesh;
// which form is written, and how often it is told for that, is decided here.
#pragma once

#include <functional>
#include <initializer_list>
#include <string>
#include <string_view>

// What a construction does with the comment lines of its coordinate file: copy them as they
// stand, copy them so that each is a whole comment of its own (a line that does not close
// its comment at its end becomes a // line), or skip them.
enum class Comments { Copy, CopyClosed, Skip };

struct MeshPoint {
  double x, y, z;
};

// A flat mesh told point by point and face by face. Points are numbered from 0 in the order
// they are told; a face names three of them and carries their coordinates too, so that the
// triangle form keeps no points.
class FlatMesh {
 public:
  virtual ~FlatMesh() = default;
  // What the construction does with the comment lines of its coordinate file this time.
  virtual Comments CommentLines() const = 0;
  // False while only the order of points and faces matters: the construction may then give
  // any coordinates, and skip working them out.
  virtual bool NeedsCoordinates() const = 0;
  virtual void Point(const MeshPoint& p) = 0;
  virtual void Face(long a, long b, long c, const MeshPoint& pa, const MeshPoint& pb,
                    const MeshPoint& pc) = 0;
};

// Tells the whole mesh to `mesh`, reading the coordinate file from where it stands; false
// when the file holds too few nodes for it.
using FlatMeshSource = std::function<bool(FlatMesh& mesh)>;
// Puts the coordinate file back at its start; false when it cannot be.
using Rewind = std::function<bool()>;

// The points and the faces of a mesh, degenerate faces (two equal points) not counted.
struct MeshCounts {
  long points = 0, faces = 0;
};

// True when the scene file takes meshes as one mesh2 block (POV 3.7).
bool SceneTakesMesh2();

// Writes the mesh that `source` tells into the open object: as flat triangle statements,
// told once; or as one mesh2 block, told once to count its points and faces (the comment
// lines then copied, before the block), and once more for each of its lists, each time after
// `rewind`. False when the source returned false, or the rewind failed, before anything of
// the mesh was written. A caller that knows the counts already, and has copied the comment
// lines, gives them as `known`, and the counting telling is left out.
bool WriteFlatMesh(const FlatMeshSource& source, const Rewind& rewind,
                   const MeshCounts* known = nullptr);

// The text of a mesh2 block: compact numbers (six decimals, trailing zeros dropped), one
// entry a line.
namespace mesh2 {

// One list of a block, of a count written before its entries: entries told past the count are
// dropped, and a list told short is filled up (with the origin, or the face 0 0 0), so that a
// file changed between two tellings, or a telling cut short by an exception, still leaves a
// block POV-Ray reads.
class List {
 public:
  explicit List(long count) : count_(count) {}
  void Vector(double x, double y, double z);
  // The same with `y` already in its compact form (see Compact).
  void Vector(double x, std::string_view y, double z);
  void Indices(long a, long b, long c);
  long Written() const { return written_; }
  // The rest of the count: origins, or faces 0 0 0.
  void FillUp(bool vectors);

 private:
  long count_;
  long written_ = 0;
};

struct ListSpec {
  std::string_view name;  // "vertex_vectors", "normal_vectors" or "face_indices"
  long count;
  bool vectors;                     // its entries are vectors, else indices
  std::function<void(List&)> tell;  // writes the entries
};

// The block of these lists, in this order. When a telling throws, every list is still
// filled up and closed, and the block closed, before the exception goes on.
void WriteBlock(std::initializer_list<ListSpec> lists);

// The compact form of `value` appended to `out`: "%lf" with its trailing zeros, and a point
// left bare, dropped; minus zero is written 0.
void AppendCompact(std::string& out, double value);
std::string Compact(double value);

}  // namespace mesh2
