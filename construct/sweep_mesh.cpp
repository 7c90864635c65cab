// The sweep surface's mesh: the triangles of its bands, or one mesh2 block.
#include "construct/sweep_mesh.h"

#include <cmath>
#include <utility>

#include "console/console.h"
#include "construct/ring.h"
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

// The profile walked with each point's neighbours known: every point is met with the one
// before and the one after it (where there are), and every band with its two points.
class ProfileWalk : public SweepMesh {
 public:
  explicit ProfileWalk(const SweepTurn& turn, double side = 1)
      : seg_(turn.seg), inc_(turn.arc / turn.seg), side_(side), trigs_(EdgeTrigs(inc_, seg_)) {}
  Comments CommentLines() const override { return Comments::Skip; }
  void ProfilePoint(long double h, long double d) override {
    Profile next{h, d, !(d > kAxisLimit), 0};
    if (points_ > 0) {
      next.first = current_.first + PointsOf(current_);
      AtPoint(points_ > 1 ? &before_ : nullptr, current_, &next);
      AtBand(current_, next);
      before_ = current_;
    }
    current_ = next;
    ++points_;
  }
  // The last point, whose neighbour after it never came.
  void Finish() {
    if (points_ > 0) AtPoint(points_ > 1 ? &before_ : nullptr, current_, nullptr);
  }

 protected:
  virtual void AtPoint(const Profile* before, const Profile& p, const Profile* after) = 0;
  virtual void AtBand(const Profile& a, const Profile& b) = 0;

  long PointsOf(const Profile& p) const { return p.onAxis ? 1 : static_cast<long>(seg_) + 1; }
  EdgeTrig Edge(long e) const {
    return trigs_ != nullptr ? trigs_[e] : EdgeTrigAt(static_cast<int>(e), inc_);
  }

  // The faces of the band, with the vertex order of the triangle statements: per segment
  // (a, c, b) and (c, b, d), or (axis, d, b) from a point on the axis; none between two points
  // on the axis or two equal points, whose triangles would have two equal vertices.
  template <typename FaceFn>
  void BandFaces(Profile a, Profile b, FaceFn face) const {
    if ((a.onAxis && b.onAxis) || (a.h == b.h && a.d == b.d)) return;
    if (a.d > b.d) std::swap(a, b);
    for (long s = 0; s < seg_; ++s) {
      CheckInterrupt();
      if (a.onAxis) {
        face(a.first, b.first + s, b.first + s + 1);
      } else {
        face(a.first + s + 1, a.first + s, b.first + s + 1);
        face(a.first + s, b.first + s + 1, b.first + s);
      }
    }
  }

  int seg_;
  long double inc_;
  double side_;  // 1, or -1 where the profile's normals are turned the other way

 private:
  const EdgeTrig* trigs_;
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
    BandFaces(a, b, [this](long, long, long) { ++counts.faces; });
  }
};

class PointWalk : public ProfileWalk {
 public:
  PointWalk(const SweepTurn& turn, double side, mesh2::List& list)
      : ProfileWalk(turn, side), list_(list) {}

 private:
  void AtPoint(const Profile*, const Profile& p, const Profile*) override {
    double h = static_cast<double>(p.h);
    if (p.onAxis) {
      list_.Vector(0, h, 0);
      return;
    }
    for (long e = 0; e <= seg_; ++e) {
      EdgeTrig at = Edge(e);
      list_.Vector(static_cast<double>(p.d * at.cosA), h, static_cast<double>(p.d * at.sinA));
    }
  }
  void AtBand(const Profile&, const Profile&) override {}
  mesh2::List& list_;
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

class NormalWalk : public ProfileWalk {
 public:
  NormalWalk(const SweepTurn& turn, double side, mesh2::List& list)
      : ProfileWalk(turn, side), list_(list) {}

 private:
  void AtPoint(const Profile* before, const Profile& p, const Profile* after) override {
    double nr, nh;
    ProfileNormal(before, p, after, &nr, &nh);
    nr *= side_;
    nh *= side_;
    if (p.onAxis) {
      // One point for the whole turn: only the height part of the normal is the same at
      // every angle.
      list_.Vector(0, nh < 0 ? -1 : 1, 0);
      return;
    }
    for (long e = 0; e <= seg_; ++e) {
      EdgeTrig at = Edge(e);
      list_.Vector(nr * static_cast<double>(at.cosA), nh, nr * static_cast<double>(at.sinA));
    }
  }
  void AtBand(const Profile&, const Profile&) override {}
  mesh2::List& list_;
};

class FaceWalk : public ProfileWalk {
 public:
  FaceWalk(const SweepTurn& turn, double side, mesh2::List& list)
      : ProfileWalk(turn, side), list_(list) {}

 private:
  void AtPoint(const Profile*, const Profile&, const Profile*) override {}
  void AtBand(const Profile& a, const Profile& b) override {
    BandFaces(a, b, [this](long i, long j, long k) { list_.Indices(i, j, k); });
  }
  mesh2::List& list_;
};

// One list of the block: the walk told the profile again from the file's start.
template <typename Walk>
std::function<void(mesh2::List&)> Tell(const SweepTurn& turn, double side,
                                       const SweepSource& source, const Rewind& rewind) {
  return [&turn, side, &source, &rewind](mesh2::List& list) {
    Walk walk(turn, side, list);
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
  mesh2::ListPlan points{"vertex_vectors", counts.points, true,
                         Tell<PointWalk>(turn, side, source, rewind)};
  mesh2::ListPlan faces{"face_indices", counts.faces, false,
                        Tell<FaceWalk>(turn, side, source, rewind)};
  if (turn.smooth == 0) {
    mesh2::WriteBlock({points, faces});
  } else {
    // As many normals as points: POV-Ray takes the face indices for them too.
    mesh2::WriteBlock(
        {points,
         {"normal_vectors", counts.points, true, Tell<NormalWalk>(turn, side, source, rewind)},
         faces});
  }
  return true;
}
