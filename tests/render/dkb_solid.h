// The solids of DKB's shapes, as far as the checker follows them: planes, quadrics without
// cross terms, triangles and their unions and intersections, moved and scaled. From them it
// works out the box each shape lies in, to compare a statement's shape with the typed ends.
#pragma once

#include <array>
#include <optional>
#include <string>
#include <vector>

using Vec3 = std::array<double, 3>;

// Each coordinate's bounds; infinite where the shape is unbounded.
struct Box {
  Vec3 low;
  Vec3 high;
};

// "x LOW..HIGH y LOW..HIGH z LOW..HIGH", the numbers as %g.
std::string BoxText(const Box& box);

class Solid {
 public:
  // A shape the checker does not follow (a quartic, a turned quadric...): its box is unknown.
  static Solid Unknown();
  // The inside of n·p < d.
  static Solid Plane(const Vec3& normal, double offset);
  // The inside of A·(x² y² z²) + B·(xy xz yz) + C·(x y z) + D < 0.
  static Solid Quadric(const Vec3& squares, const Vec3& cross, const Vec3& linear, double constant);
  static Solid Sphere(const Vec3& centre, double radius);
  static Solid Points(std::vector<Vec3> points);
  static Solid Union();
  static Solid Intersection();
  static Solid Difference();

  // Adds a member to a union, intersection or difference.
  void Add(Solid member);
  void Scale(const Vec3& by);
  void Translate(const Vec3& by);
  // Only the turn by nothing is followed; any other makes the solid unknown.
  void Rotate(const Vec3& degrees);
  void Invert();

  // The box the solid lies in: unknown for a solid not followed. A difference lies in the box
  // of its first member.
  std::optional<Box> Bounds() const;
  // The members of a union, intersection or difference; the solid itself otherwise.
  std::vector<Solid> Shapes() const;

 private:
  enum class Form { Unknown, Plane, Quadric, Points, Union, Intersection, Difference };
  explicit Solid(Form form) : form_(form) {}

  bool IsCsg() const;
  // Narrows `box` to the part of it where this plane or quadric can hold; false when the
  // solid is no plane or quadric.
  bool Narrow(Box* box) const;

  Form form_;
  Vec3 normal_{};      // plane: n; quadric: the coefficients of the squares
  Vec3 centre_{};      // quadric: the point the squares are taken about
  double offset_ = 0;  // plane: d; quadric: the constant
  std::vector<Vec3> points_;
  std::vector<Solid> members_;
};
