// The sweep surface's mesh: the triangles of its bands, or one mesh2 block.
#include "construct/sweep_mesh.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <utility>
#include <vector>

#include "console/console.h"
#include "construct/ring.h"
#include "odlib/numfmt.h"
#include "odlib/odlib.h"

namespace {

// ---- triangle statements: one band between every two points ----

class BandTriangles : public SweepMesh {
 public:
  explicit BandTriangles(const SweepTurn& turn) : turn_(turn), lang_(SceneLang()) {}
  Comments CommentLines() const override { return Comments::Copy; }
  void ProfilePoint(long double h, long double d) override {
    if (points_ > 0) ring(pf->out, lang_, turn_.smooth, turn_.arc, turn_.seg, h_, d_, h, d);
    h_ = h;
    d_ = d;
    ++points_;
  }

 private:
  SweepTurn turn_;
  Lang lang_;
  long double h_ = 0, d_ = 0;
  long points_ = 0;
};

// Only the comment lines, for a sweep that has no face.
class CommentsOnly : public SweepMesh {
 public:
  Comments CommentLines() const override { return Comments::CopyClosed; }
  void ProfilePoint(long double, long double) override {}
};

// ---- mesh2 ----

// A profile point, and where its points begin in the vertex list. A point on the axis is one
// point of the mesh; any other is one at every segment edge.
struct Profile {
  long double h, d;
  bool onAxis;
  long first;
};

// The cosines and sines of the edges, for the workers that format the entries; none past
// the angles the program keeps, whose edges are then worked out one by one.
using Trigs = std::shared_ptr<const std::vector<EdgeTrig>>;

Trigs TrigsOf(const SweepTurn& turn) {
  long double inc = turn.arc / turn.seg;
  const EdgeTrig* kept = EdgeTrigs(inc, turn.seg);
  if (kept == nullptr) return nullptr;
  return std::make_shared<const std::vector<EdgeTrig>>(kept, kept + turn.seg + 1);
}

EdgeTrig EdgeOf(const Trigs& trigs, long e, long double inc) {
  return trigs ? (*trigs)[static_cast<size_t>(e)] : EdgeTrigAt(static_cast<int>(e), inc);
}

// The faces of the band between two profile points, `a` the nearer the axis, with the vertex
// order of the triangle statements: per segment (a, c, b) and (c, b, d), or (axis, d, b) from
// a point on the axis; none between two points on the axis or two equal points, whose
// triangles would have two equal vertices.
long BandFaceCount(const Profile& a, const Profile& b, int seg) {
  if ((a.onAxis && b.onAxis) || (a.h == b.h && a.d == b.d)) return 0;
  return a.onAxis ? seg : 2L * seg;
}
void BandFace(const Profile& a, const Profile& b, long f, long* abc) {
  if (a.onAxis) {
    abc[0] = a.first;
    abc[1] = b.first + f;
    abc[2] = b.first + f + 1;
    return;
  }
  long s = f / 2;
  if (f % 2 == 0) {
    abc[0] = a.first + s + 1;
    abc[1] = a.first + s;
    abc[2] = b.first + s + 1;
  } else {
    abc[0] = a.first + s;
    abc[1] = b.first + s + 1;
    abc[2] = b.first + s;
  }
}

// The entries of a list gathered in runs, each formatted by one job on the scene file's
// workers: an item gives its entries `from` to `to` through `format(text, item, from, to)`.
// An item of more entries than a run is cut between runs.
template <typename Item, typename Format>
class Runs {
 public:
  Runs(mesh2::List& list, Format format) : list_(list), format_(std::move(format)) {}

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
                 mesh2::EntryText text(out, first);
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
  mesh2::List& list_;
  Format format_;
  std::vector<Part> parts_;
  long size_ = 0;
};

// The profile walked with each point's neighbours known: every point is met with the one
// before and the one after it (where there are), and every band with its two points.
class ProfileWalk : public SweepMesh {
 public:
  explicit ProfileWalk(const SweepTurn& turn, double side = 1)
      : seg_(turn.seg), inc_(turn.arc / turn.seg), side_(side) {}
  Comments CommentLines() const override { return Comments::Skip; }
  void ProfilePoint(long double h, long double d) override {
    Profile next{h, d, !(d > kAxisLimit), 0};
    if (points_ > 0) {
      next.first = current_.first + PointsOf(current_);
      AtPoint(points_ > 1 ? &before_ : nullptr, current_, &next);
      Profile a = current_, b = next;
      if (a.d > b.d) std::swap(a, b);
      CheckInterrupt(
          static_cast<unsigned long long>(seg_));  // once a segment, as the progress counts
      AtBand(a, b);
      before_ = current_;
    }
    current_ = next;
    ++points_;
  }
  // The last point, whose neighbour after it never came.
  virtual void Finish() {
    if (points_ > 0) AtPoint(points_ > 1 ? &before_ : nullptr, current_, nullptr);
  }

 protected:
  virtual void AtPoint(const Profile* before, const Profile& p, const Profile* after) = 0;
  // The band between two points, `a` the nearer the axis.
  virtual void AtBand(const Profile& a, const Profile& b) = 0;

  long PointsOf(const Profile& p) const { return p.onAxis ? 1 : static_cast<long>(seg_) + 1; }

  int seg_;
  long double inc_;
  double side_;  // 1, or -1 where the profile's normals are turned the other way

 private:
  Profile before_{}, current_{};
  long points_ = 0;
};

class CountWalk : public ProfileWalk {
 public:
  using ProfileWalk::ProfileWalk;
  Comments CommentLines() const override { return Comments::CopyClosed; }
  MeshCounts counts;
  // The side of the profile its normals take: the one away from the axis for a profile that
  // ends higher than it starts, else the other, so that they point outwards whichever end of
  // the profile the file begins with.
  double Side() const { return lastH_ >= firstH_ ? 1 : -1; }

 private:
  void AtPoint(const Profile*, const Profile& p, const Profile*) override {
    if (counts.points == 0) firstH_ = p.h;
    lastH_ = p.h;
    counts.points += PointsOf(p);
  }
  long double firstH_ = 0, lastH_ = 0;
  void AtBand(const Profile& a, const Profile& b) override {
    counts.faces += BandFaceCount(a, b, seg_);
  }
};

// A walk that gives one list its entries in runs of items.
template <typename Item, typename Format>
class ListWalk : public ProfileWalk {
 public:
  ListWalk(const SweepTurn& turn, double side, mesh2::List& list, Format format)
      : ProfileWalk(turn, side), runs_(list, std::move(format)) {}
  void Finish() override {
    ProfileWalk::Finish();
    runs_.Put();
  }

 protected:
  void AtPoint(const Profile*, const Profile&, const Profile*) override {}
  void AtBand(const Profile&, const Profile&) override {}
  Runs<Item, Format> runs_;
};

// A vector of a profile point turned about the axis to every segment edge, (r cos, h, r sin)
// worked out in the precision of R; for a point on the axis, the one vector (0, axisH, 0).
template <typename R>
struct Turned {
  bool onAxis;
  R r;
  double h, axisH;
};

template <typename R>
struct TurnedFormat {
  Trigs trigs;
  long double inc;
  void operator()(mesh2::EntryText& text, const Turned<R>& t, long from, long to) const {
    if (t.onAxis) {
      const double v[3] = {0, t.axisH, 0};
      text.Vector(v);
      return;
    }
    // The height is the same at every angle: its text is made once.
    using Coordinate = mesh2::EntryText::Coordinate;
    char height[kNumberRoom];
    Coordinate xyz[3] = {{nullptr, 0, 0}, Coordinate::Compact(t.h, height), {nullptr, 0, 0}};
    for (long e = from; e < to; ++e) {
      EdgeTrig at = EdgeOf(trigs, e, inc);
      xyz[0].value = static_cast<double>(t.r * static_cast<R>(at.cosA));
      xyz[2].value = static_cast<double>(t.r * static_cast<R>(at.sinA));
      text.Vector(xyz);
    }
  }
};

// The points: the profile point's distance turned, at its height.
class PointWalk : public ListWalk<Turned<long double>, TurnedFormat<long double>> {
 public:
  PointWalk(const SweepTurn& turn, double side, mesh2::List& list, const Trigs& trigs)
      : ListWalk(turn, side, list, {trigs, turn.arc / turn.seg}) {}

 private:
  void AtPoint(const Profile*, const Profile& p, const Profile*) override {
    double h = static_cast<double>(p.h);
    runs_.Add({p.onAxis, p.d, h, h}, PointsOf(p));
  }
};

// The unit direction from (r1, h1) to (r2, h2) in the profile's plane; false for no length.
bool Direction(double r1, double h1, double r2, double h2, double* dr, double* dh) {
  double r = r2 - r1, h = h2 - h1, length = std::hypot(r, h);
  if (!(length > 0)) return false;
  *dr = r / length;
  *dh = h / length;
  return true;
}

double RadiusOf(const Profile& p) {
  return p.onAxis ? 0 : static_cast<double>(p.d);
}

// The normal of the profile curve at `p` in its plane (away from the axis, height): turned a
// quarter clockwise from the mean direction of its two segments, or of its one at an end, so
// that a rising profile has it pointing away from the axis, and every point of the profile
// has it on the same side. With no direction at all, the radial one.
void ProfileNormal(const Profile* before, const Profile& p, const Profile* after, double* nr,
                   double* nh) {
  double r = RadiusOf(p), h = static_cast<double>(p.h);
  double tr = 0, th = 0, dr, dh;
  if (before != nullptr &&
      Direction(RadiusOf(*before), static_cast<double>(before->h), r, h, &dr, &dh)) {
    tr += dr;
    th += dh;
  }
  if (after != nullptr &&
      Direction(r, h, RadiusOf(*after), static_cast<double>(after->h), &dr, &dh)) {
    tr += dr;
    th += dh;
  }
  double length = std::hypot(tr, th);
  if (!(length > 1e-12)) {
    // No direction, or a profile that turns straight back: the one segment there is.
    bool found = (after != nullptr &&
                  Direction(r, h, RadiusOf(*after), static_cast<double>(after->h), &tr, &th)) ||
                 (before != nullptr &&
                  Direction(RadiusOf(*before), static_cast<double>(before->h), r, h, &tr, &th));
    if (!found) {
      *nr = 1;
      *nh = 0;
      return;
    }
    length = 1;
  }
  *nr = th / length;
  *nh = -tr / length;
}

// The normals: the profile's normal in its plane turned with the point. On the axis, where
// one point serves the whole turn, only the height part of it is the same at every angle.
class NormalWalk : public ListWalk<Turned<double>, TurnedFormat<double>> {
 public:
  NormalWalk(const SweepTurn& turn, double side, mesh2::List& list, const Trigs& trigs)
      : ListWalk(turn, side, list, {trigs, turn.arc / turn.seg}) {}

 private:
  void AtPoint(const Profile* before, const Profile& p, const Profile* after) override {
    double nr, nh;
    ProfileNormal(before, p, after, &nr, &nh);
    nr *= side_;
    nh *= side_;
    runs_.Add({p.onAxis, nr, nh, nh < 0 ? -1.0 : 1.0}, PointsOf(p));
  }
};

struct Band {
  Profile a, b;
};

struct FaceFormat {
  void operator()(mesh2::EntryText& text, const Band& band, long from, long to) const {
    long abc[3];
    for (long f = from; f < to; ++f) {
      BandFace(band.a, band.b, f, abc);
      text.Indices(abc[0], abc[1], abc[2]);
    }
  }
};

class FaceWalk : public ListWalk<Band, FaceFormat> {
 public:
  FaceWalk(const SweepTurn& turn, double side, mesh2::List& list, const Trigs&)
      : ListWalk(turn, side, list, FaceFormat{}) {}

 private:
  void AtBand(const Profile& a, const Profile& b) override {
    runs_.Add({a, b}, BandFaceCount(a, b, seg_));
  }
};

// One list of the block: the walk told the profile again from the file's start.
template <typename Walk>
std::function<void(mesh2::List&)> Tell(const SweepTurn& turn, double side,
                                       const SweepSource& source, const Rewind& rewind,
                                       const Trigs& trigs) {
  return [&turn, side, &source, &rewind, trigs](mesh2::List& list) {
    Walk walk(turn, side, list, trigs);
    if (!rewind()) return;
    source(walk);
    walk.Finish();
  };
}

}  // namespace

bool WriteSweepMesh(const SweepTurn& turn, const SweepSource& source, const Rewind& rewind) {
  if (!SceneTakesMesh2()) {
    BandTriangles bands(turn);
    return source(bands);
  }
  // No segment, or a turn of no angle, has no face at all.
  if (turn.seg <= 0 || turn.arc == 0) {
    CommentsOnly none;
    return source(none);
  }
  CountWalk counting(turn);
  if (!source(counting)) return false;
  counting.Finish();
  const MeshCounts& counts = counting.counts;
  if (counts.faces == 0) return true;
  double side = counting.Side();
  Trigs trigs = TrigsOf(turn);
  mesh2::ListPlan points{"vertex_vectors", counts.points, true,
                         Tell<PointWalk>(turn, side, source, rewind, trigs)};
  mesh2::ListPlan faces{"face_indices", counts.faces, false,
                        Tell<FaceWalk>(turn, side, source, rewind, trigs)};
  if (turn.smooth == 0) {
    mesh2::WriteBlock({points, faces});
  } else {
    // As many normals as points: POV-Ray takes the face indices for them too.
    mesh2::WriteBlock({points,
                       {"normal_vectors", counts.points, true,
                        Tell<NormalWalk>(turn, side, source, rewind, trigs)},
                       faces});
  }
  return true;
}
