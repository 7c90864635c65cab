// The sweep surface's geometry: the bands between its profile points, or the points,
// normals and faces of one mesh of the whole surface, told to the mesh writer's rows.
#include "construct/sweep_geometry.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <utility>
#include <vector>

#include "console/console.h"
#include "construct/ring.h"
#include "odlib/mesh_rows.h"

namespace {

// ---- the bands, one between every two points ----

class BandWalk : public SweepMesh {
 public:
  BandWalk(const SweepTurn& turn, Comments comments,
           const std::function<void(const TurnedBand&)>& band)
      : turn_(turn), comments_(comments), band_(band) {}
  Comments CommentLines() const override { return comments_; }
  void ProfilePoint(long double h, long double d) override {
    if (points_ > 0) band_(BandOf(turn_.smooth, turn_.arc, turn_.seg, h_, d_, h, d));
    h_ = h;
    d_ = d;
    ++points_;
  }

 private:
  SweepTurn turn_;
  Comments comments_;
  const std::function<void(const TurnedBand&)>& band_;
  long double h_ = 0, d_ = 0;
  long points_ = 0;
};

// Only the comment lines, for a sweep that has no face.
class CommentsOnly : public SweepMesh {
 public:
  explicit CommentsOnly(Comments comments) : comments_(comments) {}
  Comments CommentLines() const override { return comments_; }
  void ProfilePoint(long double, long double) override {}

 private:
  Comments comments_;
};

// ---- one mesh of the whole surface ----

// A whole turn in radians, which the program's angles end a full turn short of.
constexpr long double kFullTurn = 6.283185307179586476925L;

// How the profile is swept into the block.
struct Sweep {
  int seg;
  long double inc;
  bool smooth;
  // The last edge is the first: the turn is a full one as the angles end it, within 1e-5 of
  // 2 pi, and its ring closes on its first points instead of leaving a seam beside them.
  bool closed;
  long Edges() const { return closed ? seg : seg + 1L; }
  // The point of edge `e` of the ring that begins at `ring`.
  long Edge(long ring, long e) const { return ring + (closed && e == seg ? 0 : e); }
};

// A turn of one segment does not close: its faces would name one point twice.
Sweep SweepOf(const SweepTurn& turn) {
  long double inc = turn.arc / turn.seg;
  long double end = (turn.seg * inc) * kRad;
  bool full = std::fabs(std::fabs(end) - kFullTurn) < 1e-5L;
  return {turn.seg, inc, turn.smooth != 0, full && turn.seg > 1};
}

// A profile point, and where its points stand in the vertex list: first its points on the
// axis, then its ring, a point at every segment edge. A point on the axis has one point
// there, or in a smooth mesh one for each face it is a corner of, each with the normal of that
// face's band: those of its band with the point before it, then those with the point after
// it. A point away from the axis has its ring; so has one at a negative distance that a band
// sweeps as its outer point, a mirrored ring, as the triangle statements sweep it.
struct Profile {
  long double h, d;
  bool onAxis;
  long first;
  long axisBefore, axisAfter;  // a smooth mesh's points on the axis for each of its two bands
  long axisPoints;
  bool ring;
  long Ring() const { return first + axisPoints; }
};

Profile ProfileOf(long double h, long double d) {
  return {h, d, !(d > kAxisLimit), 0, 0, 0, 0, false};
}

// The cosines and sines of the edges, for the workers that format the entries; none past
// the angles the program keeps, whose edges are then worked out one by one.
std::shared_ptr<const std::vector<EdgeTrig>> TrigsOf(const SweepTurn& turn) {
  long double inc = turn.arc / turn.seg;
  const EdgeTrig* kept = EdgeTrigs(inc, turn.seg);
  if (kept == nullptr) return nullptr;
  return std::make_shared<const std::vector<EdgeTrig>>(kept, kept + turn.seg + 1);
}

// The middle angle of face `f` of a band, where a smooth mesh turns the normals of its points
// on the axis.
EdgeTrig FaceTrigAt(long f, long double inc) {
  long double theta = ((static_cast<long double>(f) + 0.5L) * inc) * kRad;
  return {std::cos(theta), std::sin(theta)};
}

// A band's two points: the inner one is the nearer the axis or, at equal distances, the
// earlier of the file, as the triangle statements take them.
struct BandEnds {
  const Profile* inner;
  const Profile* outer;
  bool innerFirst;
};
BandEnds EndsOf(const Profile& earlier, const Profile& later) {
  if (earlier.d > later.d) return {&later, &earlier, false};
  return {&earlier, &later, true};
}

// The faces of a band, with the vertex order of the triangle statements: per segment (a, c, b)
// and (c, b, d), or (axis, d, b) from an inner point on the axis; none where the outer point
// lies on the axis too, whose ring is a point, or the two are equal: those triangles would
// have two equal vertices.
long BandFaceCount(const BandEnds& band, int seg) {
  const Profile& a = *band.inner;
  const Profile& b = *band.outer;
  if (!(std::fabs(b.d) > kAxisLimit) || (a.h == b.h && a.d == b.d)) return 0;
  return a.onAxis ? seg : 2L * seg;
}

// Where `p`'s points stand, its neighbours known.
void LayOut(const Profile* before, Profile& p, const Profile* after, const Sweep& sweep) {
  p.first = before == nullptr ? 0 : before->Ring() + (before->ring ? sweep.Edges() : 0);
  p.ring = !p.onAxis;
  long fans[2] = {0, 0};
  const Profile* neighbours[2] = {before, after};
  for (int side = 0; side < 2; ++side) {
    const Profile* q = neighbours[side];
    if (q == nullptr) continue;
    BandEnds band = side == 0 ? EndsOf(*q, p) : EndsOf(p, *q);
    long faces = BandFaceCount(band, sweep.seg);
    if (faces == 0) continue;
    if (band.outer == &p) {
      p.ring = true;
    } else if (p.onAxis) {
      fans[side] = faces;
    }
  }
  p.axisBefore = sweep.smooth ? fans[0] : 0;
  p.axisAfter = sweep.smooth ? fans[1] : 0;
  p.axisPoints = p.onAxis ? std::max(1L, p.axisBefore + p.axisAfter) : 0;
}

long PointsOf(const Profile& p, const Sweep& sweep) {
  return p.axisPoints + (p.ring ? sweep.Edges() : 0);
}

// The profile walked with each point's neighbours known: every point is met with the one
// before and the one after it (where there are), laid out, and then the band that ends at it
// with its two points.
class ProfileWalk : public SweepMesh {
 public:
  explicit ProfileWalk(const Sweep& sweep, double side = 1) : sweep_(sweep), side_(side) {}
  Comments CommentLines() const override { return Comments::Skip; }
  void ProfilePoint(long double h, long double d) override {
    Profile next = ProfileOf(h, d);
    if (points_ > 0) {
      Settle(&next);
      before_ = current_;
    }
    current_ = next;
    ++points_;
  }
  // The last point, whose neighbour after it never came.
  virtual void Finish() {
    if (points_ > 0) Settle(nullptr);
  }

 protected:
  virtual void AtPoint(const Profile* before, const Profile& p, const Profile* after) = 0;
  // The band between two points, in the file's order.
  virtual void AtBand(const Profile& earlier, const Profile& later) = 0;

  Sweep sweep_;
  double side_;  // 1, or -1 where the profile's normals are turned the other way

 private:
  void Settle(const Profile* after) {
    const Profile* before = points_ > 1 ? &before_ : nullptr;
    LayOut(before, current_, after, sweep_);
    AtPoint(before, current_, after);
    if (before == nullptr) return;
    CheckInterrupt(
        static_cast<unsigned long long>(sweep_.seg));  // once a segment, as the progress counts
    AtBand(*before, current_);
  }

  Profile before_{}, current_{};
  long points_ = 0;
};

class CountWalk : public ProfileWalk {
 public:
  CountWalk(const Sweep& sweep, Comments comments) : ProfileWalk(sweep), comments_(comments) {}
  Comments CommentLines() const override { return comments_; }
  MeshCounts counts;
  // The side of the profile its normals take: the one away from the axis for a profile that
  // ends higher than it starts, else the other, so that they point outwards whichever end of
  // the profile the file begins with.
  double Side() const { return lastH_ >= firstH_ ? 1 : -1; }

 private:
  void AtPoint(const Profile*, const Profile& p, const Profile*) override {
    if (counts.points == 0) firstH_ = p.h;
    lastH_ = p.h;
    counts.points += PointsOf(p, sweep_);
  }
  long double firstH_ = 0, lastH_ = 0;
  Comments comments_;
  void AtBand(const Profile& earlier, const Profile& later) override {
    counts.faces += BandFaceCount(EndsOf(earlier, later), sweep_.seg);
  }
};

// A walk that gives one list its entries, items of the writer's runs.
template <typename Runs>
class ListWalk : public ProfileWalk {
 public:
  ListWalk(const Sweep& sweep, double side, Runs& runs) : ProfileWalk(sweep, side), runs_(runs) {}

 protected:
  void AtPoint(const Profile*, const Profile&, const Profile*) override {}
  void AtBand(const Profile&, const Profile&) override {}
  Runs& runs_;
};

// The points: those on the axis at the point's height, and its ring, its distance turned.
class PointWalk : public ListWalk<PointRuns> {
 public:
  using ListWalk::ListWalk;

 private:
  void AtPoint(const Profile*, const Profile& p, const Profile*) override {
    double h = static_cast<double>(p.h);
    runs_.Add({TurnTo::Nowhere, 0, h}, p.axisPoints);
    if (p.ring) runs_.Add({TurnTo::Edges, p.d, h}, sweep_.Edges());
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

// A profile point in the profile's plane: distance from the axis, height.
struct Place {
  double r, h;
};

// Where `q` stands in its band with `p`: on the axis where it is the inner point and lies
// there, else at its own distance, negative for a mirrored ring.
Place PlaceInBand(const Profile& q, const Profile& p, bool qFirst) {
  BandEnds band = qFirst ? EndsOf(q, p) : EndsOf(p, q);
  bool atAxis = band.inner == &q && q.onAxis;
  return {atAxis ? 0 : static_cast<double>(q.d), static_cast<double>(q.h)};
}

// Where a point stands for the normal of a lone point on the axis, which no face uses.
Place AxisPlace(const Profile& q) {
  return {q.onAxis ? 0 : static_cast<double>(q.d), static_cast<double>(q.h)};
}

// The normal of the profile curve at `p` in its plane (away from the axis, height): turned a
// quarter clockwise from the mean direction of its two segments, or of its one at an end, so
// that a rising profile has it pointing away from the axis, and every point of the profile
// has it on the same side. With no direction at all, the radial one.
void ProfileNormal(const Place* before, Place p, const Place* after, double* nr, double* nh) {
  double tr = 0, th = 0, dr, dh;
  if (before != nullptr && Direction(before->r, before->h, p.r, p.h, &dr, &dh)) {
    tr += dr;
    th += dh;
  }
  if (after != nullptr && Direction(p.r, p.h, after->r, after->h, &dr, &dh)) {
    tr += dr;
    th += dh;
  }
  double length = std::hypot(tr, th);
  if (!(length > 1e-12)) {
    // No direction, or a profile that turns straight back: the one segment there is.
    bool found = (after != nullptr && Direction(p.r, p.h, after->r, after->h, &tr, &th)) ||
                 (before != nullptr && Direction(before->r, before->h, p.r, p.h, &tr, &th));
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

// The normals: the profile's normal in its plane turned with the point. A ring takes the mean
// direction of the bands that sweep it; a point on the axis, for each face, the direction of
// that face's band turned to the face's middle. A lone point on the axis, where no face
// meets, has (0, 1, 0) or (0, -1, 0).
class NormalWalk : public ListWalk<NormalRuns> {
 public:
  using ListWalk::ListWalk;

 private:
  void AtPoint(const Profile* before, const Profile& p, const Profile* after) override {
    if (p.onAxis) AxisNormals(before, p, after);
    if (!p.ring) return;
    // The neighbours of bands that sweep this ring; a negative point's ring is swept only by
    // the bands it is the outer point of.
    auto sweeps = [&](const Profile* q, bool qFirst) {
      return q != nullptr && (!p.onAxis || (qFirst ? EndsOf(*q, p) : EndsOf(p, *q)).outer == &p);
    };
    Place b{}, a{};
    if (sweeps(before, true)) b = PlaceInBand(*before, p, true);
    if (sweeps(after, false)) a = PlaceInBand(*after, p, false);
    Place here{static_cast<double>(p.d), static_cast<double>(p.h)};
    Add(sweeps(before, true) ? &b : nullptr, here, sweeps(after, false) ? &a : nullptr,
        TurnTo::Edges, sweep_.Edges());
  }

  void AxisNormals(const Profile* before, const Profile& p, const Profile* after) {
    Place here{0, static_cast<double>(p.h)};
    if (p.axisBefore + p.axisAfter == 0) {
      Place b = before ? AxisPlace(*before) : Place{}, a = after ? AxisPlace(*after) : Place{};
      double nr, nh;
      ProfileNormal(before ? &b : nullptr, here, after ? &a : nullptr, &nr, &nh);
      runs_.Add({TurnTo::Nowhere, 0, nh * side_ < 0 ? -1.0 : 1.0}, 1);
      return;
    }
    if (p.axisBefore > 0) {
      Place b = PlaceInBand(*before, p, true);
      Add(&b, here, nullptr, TurnTo::Faces, p.axisBefore);
    }
    if (p.axisAfter > 0) {
      Place a = PlaceInBand(*after, p, false);
      Add(nullptr, here, &a, TurnTo::Faces, p.axisAfter);
    }
  }

  void Add(const Place* before, Place p, const Place* after, TurnTo to, long entries) {
    double nr, nh;
    ProfileNormal(before, p, after, &nr, &nh);
    runs_.Add({to, nr * side_, nh * side_}, entries);
  }
};

// A band's faces as point numbers.
struct BandPoints {
  bool fan;           // from a point on the axis
  bool innerPerFace;  // a point on the axis for every face
  long inner;         // the inner point's ring, or its first point on the axis for the band
  long outer;         // the outer point's ring
};

BandPoints PointsOfBand(const BandEnds& band, const Sweep& sweep) {
  const Profile& a = *band.inner;
  if (!a.onAxis) return {false, false, a.Ring(), band.outer->Ring()};
  long axis = a.first + (sweep.smooth && band.innerFirst ? a.axisBefore : 0);
  return {true, sweep.smooth, axis, band.outer->Ring()};
}

// The faces of a band, with the corners of the band's rule: a segment's corners stand at its
// edges s and s + 1. The rule's corners are known when the program is compiled: each face of
// millions is worked out as if they were written into it.
struct FaceRule {
  using Item = BandPoints;
  Sweep sweep;
  void operator()(const BandPoints& band, long f, long* abc) const {
    if (band.fan) {
      Face<kFan>(band, f, f, abc);
    } else if (f % 2 == 0) {
      Face<0>(band, f / 2, f, abc);
    } else {
      Face<1>(band, f / 2, f, abc);
    }
  }

 private:
  static constexpr int kFan = 2;  // else the ring's triangle of that number
  template <int triangle>
  void Face(const BandPoints& band, long s, long f, long* abc) const {
    constexpr const Corner* corners =
        triangle == kFan ? kSegmentFaces.fan : kSegmentFaces.ring[triangle];
    abc[0] = PointAt<corners[0]>(band, s, f);
    abc[1] = PointAt<corners[1]>(band, s, f);
    abc[2] = PointAt<corners[2]>(band, s, f);
  }
  template <Corner corner>
  long PointAt(const BandPoints& band, long s, long f) const {
    if constexpr (corner == Corner::Axis) {
      return band.inner + (band.innerPerFace ? f : 0);
    } else {
      return sweep.Edge(IsOuter(corner) ? band.outer : band.inner, s + (IsNewer(corner) ? 1 : 0));
    }
  }
};

using BandFaceRuns = FaceRuns<BandPoints, FaceRule>;

class FaceWalk : public ListWalk<BandFaceRuns> {
 public:
  using ListWalk::ListWalk;

 private:
  void AtBand(const Profile& earlier, const Profile& later) override {
    BandEnds band = EndsOf(earlier, later);
    runs_.Add(PointsOfBand(band, sweep_), BandFaceCount(band, sweep_.seg));
  }
};

// The surface as the mesh writer's rows ask for it.
class SweepSurface {
 public:
  SweepSurface(const SweepTurn& turn, const SweepSource& source, const Rewind& rewind)
      : turn_(turn), sweep_{}, source_(source), rewind_(rewind) {}

  bool TellBands(Comments comments, const std::function<void(const TurnedBand&)>& band) {
    BandWalk walk(turn_, comments, band);
    return source_(walk);
  }
  bool Count(Comments comments, MeshCounts* counts) {
    // No segment, or a turn of no angle, has no face at all.
    if (turn_.seg <= 0 || turn_.arc == 0) {
      CommentsOnly none(comments);
      return source_(none);
    }
    sweep_ = SweepOf(turn_);
    CountWalk counting(sweep_, comments);
    if (!source_(counting)) return false;
    counting.Finish();
    *counts = counting.counts;
    side_ = counting.Side();
    return true;
  }
  bool Smooth() const { return sweep_.smooth; }
  TurnAngles Angles() const { return {TrigsOf(turn_), sweep_.inc, EdgeTrigAt, FaceTrigAt}; }
  FaceRule Rule() const { return {sweep_}; }
  void TellPoints(PointRuns& runs) { Tell<PointWalk>(runs); }
  void TellNormals(NormalRuns& runs) { Tell<NormalWalk>(runs); }
  void TellFaces(BandFaceRuns& runs) { Tell<FaceWalk>(runs); }

 private:
  // One list: the walk told the profile again from the file's start.
  template <typename Walk, typename Runs>
  void Tell(Runs& runs) {
    Walk walk(sweep_, side_, runs);
    if (!rewind_()) return;
    source_(walk);
    walk.Finish();
  }

  SweepTurn turn_;
  Sweep sweep_;
  double side_ = 1;
  const SweepSource& source_;
  const Rewind& rewind_;
};

}  // namespace

bool WriteSweepMesh(const SweepTurn& turn, const SweepSource& source, const Rewind& rewind) {
  SweepSurface surface(turn, source, rewind);
  return WriteTurnedMesh(surface);
}
