// DKB's solids: their moves and their boxes, each coordinate's bounds narrowed by the planes
// and quadrics that make an intersection.
#include "render/dkb_solid.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>
#include <utility>

namespace {

// Holds a solid as coefficients, rewrites them as the solid moves, and derives a box only when
// asked. Composites pass scales and translations on to their members, so members must be added
// before the moves meant for them, and moves made in the order they are to apply. Bounds gathers
// the boxes of members, while Narrow cuts a box by one plane or quadric. A step that cannot be
// followed turns the solid into Unknown, for which Bounds gives nothing, and that spreads to a
// union or intersection holding it.
constexpr double kInf = std::numeric_limits<double>::infinity();

Box Everywhere() {
  return {{-kInf, -kInf, -kInf}, {kInf, kInf, kInf}};
}

// The least and the most (x - c)² takes for x from low to high.
double LeastSquare(double low, double high, double c) {
  // Inside the range the square can reach zero; outside it the nearer end decides. For x in 2..5
  // and c = 1 the least is 1 and the most is 16.
  if (low <= c && c <= high) return 0;
  double d = std::min(std::fabs(low - c), std::fabs(high - c));
  return d * d;
}
double MostSquare(double low, double high, double c) {
  double d = std::max(std::fabs(low - c), std::fabs(high - c));
  return d * d;
}

// The rounding of a sum of moved and scaled numbers: bounds this close count as equal.
double Tidy(double value) {
  // Nine decimals turn a leftover such as 1e-17, which %g would print as it stands, into 0.
  // Infinite bounds pass through unchanged.
  double rounded = std::round(value * 1e9) / 1e9;
  return rounded + 0.0;  // no minus zero
}

}  // namespace

std::string BoxText(const Box& box) {
  std::string text;
  const char* names[] = {"x", "y", "z"};
  for (int i = 0; i < 3; ++i) {
    char part[96];
    std::snprintf(part, sizeof part, "%s%s %g..%g", i ? " " : "", names[i], Tidy(box.low[i]),
                  Tidy(box.high[i]));
    text += part;
  }
  return text;
}

Solid Solid::Unknown() {
  return Solid(Form::Unknown);
}

Solid Solid::Plane(const Vec3& normal, double offset) {
  Solid plane(Form::Plane);
  plane.normal_ = normal;
  plane.offset_ = offset;
  return plane;
}

Solid Solid::Quadric(const Vec3& squares, const Vec3& cross, const Vec3& linear, double constant) {
  // A cross term ties two coordinates together, while Narrow works on a sum of separate terms.
  if (cross != Vec3{0, 0, 0}) return Unknown();
  Solid quadric(Form::Quadric);
  quadric.normal_ = squares;
  quadric.offset_ = constant;
  // a·x² + c·x is a·(x + c/2a)² - c²/4a.
  for (int i = 0; i < 3; ++i) {
    if (linear[i] == 0) continue;
    // Without a square there is no centre to shift to, and the division below would be by zero.
    if (squares[i] == 0) return Unknown();
    // For x² - 2x the centre becomes 1 and the constant loses 1, giving (x - 1)² - 1.
    quadric.centre_[i] = -linear[i] / (2 * squares[i]);
    quadric.offset_ -= linear[i] * linear[i] / (4 * squares[i]);
  }
  return quadric;
}

Solid Solid::Sphere(const Vec3& centre, double radius) {
  Solid sphere(Form::Quadric);
  sphere.normal_ = {1, 1, 1};
  sphere.centre_ = centre;
  sphere.offset_ = -radius * radius;
  return sphere;
}

Solid Solid::Points(std::vector<Vec3> points) {
  Solid solid(Form::Points);
  solid.points_ = std::move(points);
  return solid;
}

Solid Solid::Union() {
  return Solid(Form::Union);
}
Solid Solid::Intersection() {
  return Solid(Form::Intersection);
}
Solid Solid::Difference() {
  return Solid(Form::Difference);
}

bool Solid::IsCsg() const {
  return form_ == Form::Union || form_ == Form::Intersection || form_ == Form::Difference;
}

void Solid::Add(Solid member) {
  // A member given to any other form is dropped silently.
  if (IsCsg()) members_.push_back(std::move(member));
}

void Solid::Scale(const Vec3& by) {
  // A zero factor would flatten the solid and divide by zero below.
  if (by[0] == 0 || by[1] == 0 || by[2] == 0) {
    *this = Unknown();
    return;
  }
  for (int i = 0; i < 3; ++i) {
    switch (form_) {
      case Form::Plane:
        // The normal is divided where points are multiplied: y < 1 scaled by 3 becomes y/3 < 1,
        // which is y < 3. A negative factor flips the normal, and with it the side that is inside.
        normal_[i] /= by[i];
        break;
      case Form::Quadric:
        normal_[i] /= by[i] * by[i];
        centre_[i] *= by[i];
        break;
      case Form::Points:
        for (Vec3& p : points_) p[i] *= by[i];
        break;
      default:
        break;
    }
  }
  for (Solid& member : members_) member.Scale(by);
}

void Solid::Translate(const Vec3& by) {
  for (int i = 0; i < 3; ++i) {
    switch (form_) {
      case Form::Plane:
        // The moved plane is n·(p - by) < d, so the offset grows by n·by.
        offset_ += normal_[i] * by[i];
        break;
      case Form::Quadric:
        centre_[i] += by[i];
        break;
      case Form::Points:
        for (Vec3& p : points_) p[i] += by[i];
        break;
      default:
        break;
    }
  }
  for (Solid& member : members_) member.Translate(by);
}

void Solid::Rotate(const Vec3& degrees) {
  if (degrees != Vec3{0, 0, 0}) *this = Unknown();
}

void Solid::Invert() {
  if (form_ == Form::Plane || form_ == Form::Quadric) {
    // Changing the signs on both sides turns n·p < d into n·p > d, and does the same for a
    // quadric. The outside of a composite or a point list has no form here, so those become
    // unknown.
    for (double& n : normal_) n = -n;
    offset_ = -offset_;
  } else {
    *this = Unknown();
  }
}

bool Solid::Narrow(Box* box) const {
  if (form_ == Form::Plane) {
    // n_i·x_i < d - (the rest of n·p), which is at least its least over the box.
    for (int i = 0; i < 3; ++i) {
      if (normal_[i] == 0) continue;
      double least = 0;
      for (int k = 0; k < 3; ++k) {
        if (k == i || normal_[k] == 0) continue;
        least += normal_[k] * (normal_[k] > 0 ? box->low[k] : box->high[k]);
      }
      // While another coordinate is unbounded on the side that matters, the rest has no finite
      // least and this coordinate cannot be cut yet; a later pass may manage it.
      if (std::isinf(least) || std::isnan(least)) continue;
      double bound = (offset_ - least) / normal_[i];
      if (normal_[i] > 0) {
        box->high[i] = std::min(box->high[i], bound);
      } else {
        box->low[i] = std::max(box->low[i], bound);
      }
    }
    return true;
  }
  if (form_ == Form::Quadric) {
    // a_i·(x_i - c_i)² < -constant - (the other terms), at most their most over the box.
    for (int i = 0; i < 3; ++i) {
      // A square with a zero or negative factor sets no upper limit on its own coordinate, as
      // along the axis of a cone.
      if (normal_[i] <= 0) continue;
      double most = -offset_;
      for (int k = 0; k < 3; ++k) {
        if (k == i || normal_[k] == 0) continue;
        most -= normal_[k] > 0 ? normal_[k] * LeastSquare(box->low[k], box->high[k], centre_[k])
                               : normal_[k] * MostSquare(box->low[k], box->high[k], centre_[k]);
      }
      if (std::isinf(most) || std::isnan(most)) continue;
      if (most < 0) {  // nowhere inside
        // Reversed infinite bounds stand for an empty box: later min and max steps cannot widen
        // it, and a union gains nothing from it.
        box->low[i] = kInf;
        box->high[i] = -kInf;
        continue;
      }
      double half = std::sqrt(most / normal_[i]);
      box->low[i] = std::max(box->low[i], centre_[i] - half);
      box->high[i] = std::min(box->high[i], centre_[i] + half);
    }
    return true;
  }
  return false;
}

std::optional<Box> Solid::Bounds() const {
  switch (form_) {
    case Form::Unknown:
      return std::nullopt;
    case Form::Plane:
    case Form::Quadric: {
      Box box = Everywhere();
      for (int round = 0; round < 3; ++round) Narrow(&box);
      return box;
    }
    case Form::Points: {
      if (points_.empty()) return std::nullopt;
      Box box = {points_[0], points_[0]};
      for (const Vec3& p : points_) {
        for (int i = 0; i < 3; ++i) {
          box.low[i] = std::min(box.low[i], p[i]);
          box.high[i] = std::max(box.high[i], p[i]);
        }
      }
      return box;
    }
    case Form::Union: {
      if (members_.empty()) return std::nullopt;
      // Starts reversed, so the first member sets both ends.
      Box box = {{kInf, kInf, kInf}, {-kInf, -kInf, -kInf}};
      for (const Solid& member : members_) {
        std::optional<Box> part = member.Bounds();
        if (!part) return std::nullopt;
        for (int i = 0; i < 3; ++i) {
          box.low[i] = std::min(box.low[i], part->low[i]);
          box.high[i] = std::max(box.high[i], part->high[i]);
        }
      }
      return box;
    }
    case Form::Intersection: {
      if (members_.empty()) return std::nullopt;
      Box box = Everywhere();
      for (const Solid& member : members_) {
        std::optional<Box> part = member.Bounds();
        if (!part) return std::nullopt;
        for (int i = 0; i < 3; ++i) {
          box.low[i] = std::max(box.low[i], part->low[i]);
          box.high[i] = std::min(box.high[i], part->high[i]);
        }
      }
      // Each member's bounds narrow the others': a cone's width follows from where the
      // planes cut it.
      for (int round = 0; round < 3; ++round) {
        // Composites and point lists return false here and leave the box alone; they count only
        // through their Bounds above.
        for (const Solid& member : members_) member.Narrow(&box);
      }
      return box;
    }
    case Form::Difference:
      if (members_.empty()) return std::nullopt;
      // Later members only take away, so even an unknown one among them does not matter.
      return members_[0].Bounds();
  }
  return std::nullopt;
}

std::vector<Solid> Solid::Shapes() const {
  if (IsCsg()) return members_;
  return {*this};
}
