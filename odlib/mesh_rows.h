// The languages' rows of the mesh writer: how each scene language writes a mesh that a
// construction tells, a row per language. A row owns its form (triangle statements, or one
// mesh2 block of lists), how many tellings of the mesh it needs, what it does with the comment
// lines of the coordinate file, its text and its bytes. Which row the scene file takes is
// decided here alone; a construction asks its row, never the language.
#pragma once

#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "odlib/mesh_writer.h"
#include "odlib/numfmt.h"
#include "odlib/odlib.h"

// What a language writes around the numbers of a mesh, for the size a construction will
// write: the bytes of a sweep's flat and smooth triangle statements but for their vertex lines,
// and of those lines but for their numbers; of the polygon's and extrusion's flat triangle but
// for its nine numbers; and of a mesh2 block's entry but for its numbers. And the form its
// numbers take: a sweep's heights, and the coordinates of a flat mesh's points.
struct MeshBytes {
  double sweepFlatEnds, sweepSmoothEnds;
  double sweepFlatLine, sweepSmoothLine;
  double triangleText;
  double entryText;
  NumberForm sweepHeights, flatPoints;
};

// The opening and closing keywords of a triangle statement, flat and smooth.
struct TriangleWords {
  std::string_view flatHead, flatEnd, smoothHead, smoothEnd;
};

struct MeshRow {
  // Triangle statements, one a face, told once; or one mesh2 block, told once to count its
  // points and faces and once more for each of its lists.
  enum class Form { Triangles, Block } form;
  // The comment lines of the first telling: a block copies them before it begins, each a whole
  // comment of its own; the later tellings skip them.
  Comments firstComments;
  // The numbers of a block are written in double precision, which may round a long double up
  // to a number the renderer cannot read: the construction checks them.
  bool doubles;
  // The sweeps of a DKB scene go to its POV 3.7 twin too.
  bool twinned;
  TriangleWords words;  // the triangles of a sweep band where a construction asks for them
  MeshBytes bytes;
  // A block is told first for its counts, which stand before its lists: the comment lines are
  // copied in that telling, before anything of the mesh. Triangle statements are written as
  // the one telling comes.
  bool CountsFirst() const { return form == Form::Block; }
  // The tellings of a sweep's profile, flat or smooth (a block's normals are one more list).
  int SweepTellings(bool smooth) const { return form == Form::Triangles ? 1 : smooth ? 4 : 3; }
};

// The row of `lang`, which is not None; the row of the scene file.
const MeshRow& MeshRowIn(Lang lang);
const MeshRow& SceneMeshRow();

// ---- a surface turned about the Y axis, as the rows take it ----

// The cosine and sine of an angle of the turn.
struct EdgeTrig {
  long double cosA, sinA;
};

// The corners of a band's triangles: the band's two profile points, the inner one the nearer
// the axis, swept to the older and the newer edge of a segment; or the inner point on the
// axis, for a fan.
enum class Corner : unsigned char { InnerOlder, InnerNewer, OuterOlder, OuterNewer, Axis };
// Which point and which edge a corner off the axis is at, read from its bits.
constexpr bool IsOuter(Corner c) {
  return (static_cast<unsigned>(c) & 2) != 0;
}
constexpr bool IsNewer(Corner c) {
  return (static_cast<unsigned>(c) & 1) != 0;
}
// The triangles of a segment, in the order of their corners: two between two rings, one in a
// fan from the axis.
struct SegmentFaces {
  Corner ring[2][3];
  Corner fan[3];
};

// One band of a sweep for the triangle rows: its two profile points (height, distance) and
// how they are swept, `seg` segments of `inc` degrees; `kept` holds the cosines and sines of
// the edges 0 to `seg`, or is null, and `edgeAt` works out one edge's.
struct TurnedBand {
  bool smooth;
  bool fan;  // the inner point lies on the axis
  int seg;
  long double inc;
  long double innerH, innerD, outerH, outerD;
  const EdgeTrig* kept;
  EdgeTrig (*edgeAt)(int index, long double inc);
  const SegmentFaces* faces;
};

// Writes the band's triangle statements to `out` with the keywords of `lang`.
void WriteBandTriangles(SceneFile& out, Lang lang, const TurnedBand& band);

// The angles a block's turned vectors take: the edges' from `edges` (or, when it is null,
// worked out by `edgeAt`), the faces' middles from `faceAt`.
struct TurnAngles {
  std::shared_ptr<const std::vector<EdgeTrig>> edges;
  long double inc;
  EdgeTrig (*edgeAt)(int index, long double inc);
  EdgeTrig (*faceAt)(long face, long double inc);
  EdgeTrig Edge(long e) const {
    return edges ? (*edges)[static_cast<size_t>(e)] : edgeAt(static_cast<int>(e), inc);
  }
};

namespace mesh2 {

// The entries of a list gathered in runs, each formatted by one job on the scene file's
// workers: an item gives its entries `from` to `to` through `format(text, item, from, to)`.
// An item of more entries than a run is cut between runs.
template <typename Item, typename Format>
class Runs {
 public:
  Runs(List& list, Format format) : list_(list), format_(std::move(format)) {}

  void Add(const Item& item, long entries) {
    for (long from = 0; from < entries;) {
      long take = std::min(entries - from, kRun - size_);
      parts_.push_back({item, from, from + take});
      size_ += take;
      from += take;
      if (size_ == kRun) Put();
    }
  }
  // Hands the gathered entries on.
  void Put() {
    if (size_ == 0) return;
    list_.Text(size_,
               [parts = std::move(parts_), format = format_](std::string& out, long first, long n) {
                 EntryText text(out, first);
                 for (const Part& p : parts) {
                   long to = std::min(p.to, p.from + n);
                   format(text, p.item, p.from, to);
                   n -= to - p.from;
                 }
               });
    parts_.clear();
    size_ = 0;
  }

 private:
  // About as many entries as a run of records.
  static constexpr long kRun = 6144;
  struct Part {
    Item item;
    long from, to;
  };
  List& list_;
  Format format_;
  std::vector<Part> parts_;
  long size_ = 0;
};

}  // namespace mesh2

// Where a vector of a profile point is turned about the axis: to every segment edge, to the
// middle of every face, or nowhere, the one vector (0, h, 0) for every entry.
enum class TurnTo { Edges, Faces, Nowhere };

// A vector of a profile point, (r, h) in the profile's plane, turned to (r cos, h, r sin),
// worked out in the precision of R.
template <typename R>
struct Turned {
  TurnTo to;
  R r;
  double h;
};

template <typename R>
struct TurnedFormat {
  TurnAngles angles;
  void operator()(mesh2::EntryText& text, const Turned<R>& t, long from, long to) const {
    if (t.to == TurnTo::Nowhere) {
      const double v[3] = {0, t.h, 0};
      for (long e = from; e < to; ++e) text.Vector(v);
      return;
    }
    // The height is the same at every angle: its text is made once.
    using Coordinate = mesh2::EntryText::Coordinate;
    char height[kNumberRoom];
    Coordinate xyz[3] = {{nullptr, 0, 0}, Coordinate::Compact(t.h, height), {nullptr, 0, 0}};
    for (long e = from; e < to; ++e) {
      EdgeTrig at = t.to == TurnTo::Edges ? angles.Edge(e) : angles.faceAt(e, angles.inc);
      xyz[0].value = static_cast<double>(t.r * static_cast<R>(at.cosA));
      xyz[2].value = static_cast<double>(t.r * static_cast<R>(at.sinA));
      text.Vector(xyz);
    }
  }
};

// The faces of an item as point numbers: `rule(item, f, abc)` gives face f of the item.
template <typename Item, typename Rule>
struct IndexFormat {
  Rule rule;
  void operator()(mesh2::EntryText& text, const Item& item, long from, long to) const {
    long abc[3];
    for (long f = from; f < to; ++f) {
      rule(item, f, abc);
      text.Indices(abc[0], abc[1], abc[2]);
    }
  }
};

// The lists a block's turned surface is told into: its points and normals turned, its faces
// by a rule of the construction's.
using PointRuns = mesh2::Runs<Turned<long double>, TurnedFormat<long double>>;
using NormalRuns = mesh2::Runs<Turned<double>, TurnedFormat<double>>;
template <typename Item, typename Rule>
using FaceRuns = mesh2::Runs<Item, IndexFormat<Item, Rule>>;

// The sweep's bands written by a triangle row: `band` told by each profile point after the
// first, as the scene file and, for a DKB scene, its twin take them.
void WriteBandRows(const MeshRow& row, const TurnedBand& band);

// Writes a surface turned about the Y axis into the open object in the scene file's row.
// `surface` tells its geometry as the row asks:
//   bool TellBands(Comments, band): the profile once, each band to `band(const TurnedBand&)`;
//   bool Count(Comments, MeshCounts*): the profile once, for the counts of a block;
//   bool Smooth(), TurnAngles Angles(): its normals, and the angles of its turn;
//   TellPoints(PointRuns&), TellNormals(NormalRuns&), TellFaces(FaceRuns<Item, Rule>&): the
//     profile again from the file's start for each list, Rule() its faces' rule (with
//     its Item type).
// Each telling returns false when the profile has too few points; so does this, before any
// of the mesh is written.
template <typename Surface>
bool WriteTurnedMesh(Surface& surface) {
  const MeshRow& row = SceneMeshRow();
  if (row.form == MeshRow::Form::Triangles) {
    return surface.TellBands(row.firstComments,
                             [&row](const TurnedBand& band) { WriteBandRows(row, band); });
  }
  MeshCounts counts;
  if (!surface.Count(row.firstComments, &counts)) return false;
  if (counts.faces == 0) return true;
  const TurnAngles angles = surface.Angles();
  auto rule = surface.Rule();
  using Faces = FaceRuns<typename decltype(rule)::Item, decltype(rule)>;
  mesh2::ListPlan points{"vertex_vectors", counts.points, true, [&](mesh2::List& list) {
                           PointRuns runs(list, {angles});
                           surface.TellPoints(runs);
                           runs.Put();
                         }};
  mesh2::ListPlan faces{"face_indices", counts.faces, false, [&](mesh2::List& list) {
                          Faces runs(list, {rule});
                          surface.TellFaces(runs);
                          runs.Put();
                        }};
  if (!surface.Smooth()) {
    mesh2::WriteBlock({points, faces});
  } else {
    // As many normals as points: POV-Ray takes the face indices for them too.
    mesh2::WriteBlock({points,
                       {"normal_vectors", counts.points, true,
                        [&](mesh2::List& list) {
                          NormalRuns runs(list, {angles});
                          surface.TellNormals(runs);
                          runs.Put();
                        }},
                       faces});
  }
  return true;
}

namespace mesh2 {

// The block of a flat mesh of `counts`: its points told into their list by `points`, its
// faces by the rule `faces` gives for the counts. A block of no face is not written.
void WriteFlatLists(const MeshCounts& counts, const FacesOfCounts& faces,
                    const std::function<void(List&)>& points);

// Where the job of a run of a block's points hands them, in order, each a vector entry: its
// coordinates as values, or as Coordinates, whose texts a job makes once for many points.
class PointSink {
 public:
  PointSink(std::string& out, long first) : text_(out, first) {}
  void Point(const double* xyz) { text_.Vector(xyz); }
  void Point(const EntryText::Coordinate* xyz) { text_.Vector(xyz); }

 private:
  EntryText text_;
};

// The points of a flat block told in runs, one after the other on the calling thread.
class BlockPoints {
 public:
  explicit BlockPoints(List& list) : list_(list) {}
  // A run of `points` points, made by `job(sink, n)` on the scene file's workers, which hands
  // the run's first n points to `sink`: n is fewer only where the block's count has no room
  // for the rest. Throws InputEnded first when a terminating signal has arrived.
  template <typename Job>
  void Run(long points, Job job) {
    list_.Text(points, [job = std::move(job)](std::string& out, long first, long n) {
      // Room for the entries at once: a text grown by doubling would take up to twice its
      // size.
      constexpr size_t kEntryRoom = 40;
      out.reserve(out.size() + static_cast<size_t>(n) * kEntryRoom);
      PointSink sink(out, first);
      job(sink, n);
    });
  }

 private:
  List& list_;
};

}  // namespace mesh2

// Writes the flat mesh that `source` tells into the open object in the scene file's row.
// `source(mesh)` tells the whole mesh to `mesh`, one of the forms of flat_mesh, reading the
// coordinate file from where it stands, and returns false when the file holds too few nodes
// for it. The mesh is written as triangle statements, told once; or as one mesh2 block, told
// once to count its points and faces (the comment lines then copied, before the block), and
// once more for each of its lists, each time after `rewind`, but for the faces, whose rule
// `faces` gives from the counts. False when the source returned false before anything of the
// mesh was written. A caller that knows the counts already, and has copied the comment lines,
// gives them as `known`, and the counting telling is left out.
template <typename Source>
bool WriteFlatMesh(const Source& source, const Rewind& rewind, const MeshCounts* known = nullptr,
                   const FacesOfCounts& faces = {}) {
  const MeshRow& row = SceneMeshRow();
  if (row.form == MeshRow::Form::Triangles) {
    flat_mesh::Triangles triangles(row.firstComments);
    return source(triangles);
  }
  flat_mesh::Counts counting(row.firstComments);
  if (known != nullptr) {
    counting.counts = *known;
  } else if (!source(counting)) {
    return false;
  }
  mesh2::WriteFlatLists(counting.counts, faces, [&](mesh2::List& list) {
    flat_mesh::Points pass(list);
    if (rewind()) source(pass);
  });
  return true;
}

// Writes the mesh2 block of a flat mesh into the open object, for a construction that knows
// its counts before it reads its points and tells them in runs: `leading` its first point
// where given, then those `tell(points)` tells, and its faces by the rule `faces` gives for
// the counts. A block of no face is not written. The comment lines, copied before the block,
// are the caller's.
void WriteFlatBlock(const MeshCounts& counts, const MeshPoint* leading, const FacesOfCounts& faces,
                    const std::function<void(mesh2::BlockPoints&)>& tell);
