// The meshes of the constructions as the scene file holds them: triangle statements, or one
// mesh2 block of points given once and faces as point numbers. A construction tells its mesh;
// which form is written, and how often it is told for that, is decided by the languages' rows
// (mesh_rows.h).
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

// Puts the coordinate file back at its start; false when it cannot be.
using Rewind = std::function<bool()>;

// The points and the faces of a mesh, degenerate faces (two equal points) not counted.
struct MeshCounts {
  long points = 0, faces = 0;
};

// The faces of a mesh that follow from their number alone: `face(k, abc)` gives the point
// numbers of face k. It is called on the scene file's worker threads, so it holds what it
// needs by value.
using FaceRule = std::function<void(long k, long* abc)>;

// The text of a mesh2 block: compact numbers (six decimals, trailing zeros dropped), eight
// entries a line. The entries are formatted in runs, by the scene file's worker threads once
// the file has filled a buffer, and written in order.
namespace mesh2 {

// One list of a block, of a count written before its entries: entries told past the count are
// dropped, and a list told short is filled up (with the origin, or the face 0 0 0), so that a
// file changed between two tellings still leaves a block POV-Ray reads.
class List {
 public:
  explicit List(long count) : count_(count) {}
  void Vector(double x, double y, double z);
  void Indices(long a, long b, long c);
  // Entries given as text, up to `entries` of them (no more than the count leaves room for):
  // `format(out, first, n)` appends the n entries numbered from `first` in the list with an
  // EntryText, where the scene file formats its pieces. A list takes its entries one way or
  // the other, not both.
  // Throws InputEnded first when a terminating signal has arrived.
  using TextFormat = std::function<void(std::string& out, long first, long n)>;
  void Text(long entries, const TextFormat& format);
  long Written() const { return written_; }
  // The rest of the count: origins, or faces 0 0 0.
  void FillUp(bool vectors);
  // Ends the last line of entries given as text.
  void EndText();

 private:
  void Append(long entries, const TextFormat& format);
  long count_;
  long written_ = 0;
  bool text_ = false;  // the entries were given as text
};

// Entries appended to a text as a list holds them: eight a line, a line ended behind every
// eighth entry of the list, so that a list given in pieces has the same lines whoever
// formats which piece. `index` is the number in its list of the first entry appended.
class EntryText {
 public:
  EntryText(std::string& out, long index) : out_(out), index_(index) {}
  ~EntryText() { Finish(); }
  EntryText(const EntryText&) = delete;
  EntryText& operator=(const EntryText&) = delete;

  void Vector(const double* v);
  // A number of a vector entry given as its compact text (as AppendCompact6 makes it, at
  // most kTextRoom characters) or, where `text` is null, as its value.
  struct Coordinate {
    static constexpr size_t kTextRoom = 24;
    // A number to be written more than once: its compact text made in `room`, which has
    // kNumberRoom bytes, or its value alone when that text is longer than kTextRoom.
    static Coordinate Compact(double value, char* room);
    const char* text;
    size_t length;
    double value;
  };
  void Vector(const Coordinate* xyz);
  void Indices(long a, long b, long c);
  // Ends the line of the entries appended last, if it holds any and is not ended yet.
  void EndLine();
  // Appends what is kept of the line being filled.
  void Finish();

 private:
  static constexpr size_t kLineRoom = 800;
  void EntryDone();

  std::string& out_;
  long index_;
  char line_[kLineRoom];
  char* at_ = line_;
};

// The faces 0 to `count` - 1 of `rule` into `list`, formatted in runs.
void TellFaces(List& list, long count, const FaceRule& rule);

struct ListPlan {
  std::string_view name;  // "vertex_vectors", "normal_vectors" or "face_indices"
  long count;
  bool vectors;                     // its entries are vectors, else indices
  std::function<void(List&)> tell;  // writes the entries
};

// The block of these lists, in this order. When a telling throws (a signal, a failed write),
// the block is ended at once, as one POV-Ray reads, before the exception goes on: in a file
// that can be written over each list keeps what was told of it (one entry, where that is
// none) and its count is written over with that number, normals fewer than the points then
// taking indices of their own; in a pipe each list keeps its count and ends with a loop that
// POV-Ray runs to make the entries missing.
void WriteBlock(std::initializer_list<ListPlan> lists);

}  // namespace mesh2

// A flat mesh is told point by point and face by face to a form with these members:
//   Comments CommentLines(): what to do with the comment lines of the coordinate file;
//   bool NeedsCoordinates(): false while only the order of points and faces matters, so that
//     the construction may give any coordinates and skip working them out;
//   bool ChecksCoordinates(): with NeedsCoordinates false, whether the numbers of the file
//     are still to be checked (a number that stops the construction stops it in this
//     telling), though not worked out;
//   Point(const MeshPoint&): the next point, numbered from 0 in the order told;
//   Face(a, b, c, pa, pb, pc): a triangle of the points numbered a, b and c, which are also
//     given, so that the triangle form keeps none.
// The forms are known when the program is compiled, so that a mesh of millions of triangles
// pays no call through a pointer for each.
namespace flat_mesh {

// Triangle statements, one a face, written as they come, the comment lines as `comments`
// says.
class Triangles {
 public:
  explicit Triangles(Comments comments) : comments_(comments) {}
  Comments CommentLines() const { return comments_; }
  bool NeedsCoordinates() const { return true; }
  bool ChecksCoordinates() const { return true; }
  void Point(const MeshPoint&) {}
  void Face(long, long, long, const MeshPoint& pa, const MeshPoint& pb, const MeshPoint& pc);

 private:
  Comments comments_;
};

// A face with two equal points is no triangle; POV-Ray would have nothing to show of it.
inline bool Degenerate(long a, long b, long c) {
  return a == b || b == c || a == c;
}

// The first telling for a mesh2 block: the counts, and the comment lines copied as `comments`
// says. It checks the coordinates too, so that a line whose numbers stop the construction
// stops it before anything of the block is written.
class Counts {
 public:
  explicit Counts(Comments comments) : comments_(comments) {}
  Comments CommentLines() const { return comments_; }
  bool NeedsCoordinates() const { return false; }
  bool ChecksCoordinates() const { return true; }
  void Point(const MeshPoint&) { ++counts.points; }
  void Face(long a, long b, long c, const MeshPoint&, const MeshPoint&, const MeshPoint&) {
    if (!Degenerate(a, b, c)) ++counts.faces;
  }
  MeshCounts counts;

 private:
  Comments comments_;
};

class Points {
 public:
  explicit Points(mesh2::List& list) : list_(list) {}
  Comments CommentLines() const { return Comments::Skip; }
  bool NeedsCoordinates() const { return true; }
  bool ChecksCoordinates() const { return true; }
  void Point(const MeshPoint& p) { list_.Vector(p.x, p.y, p.z); }
  void Face(long, long, long, const MeshPoint&, const MeshPoint&, const MeshPoint&) {}

 private:
  mesh2::List& list_;
};

}  // namespace flat_mesh

// The faces of a mesh, for a construction whose faces follow from its counts: their rule.
using FacesOfCounts = std::function<FaceRule(const MeshCounts& counts)>;
