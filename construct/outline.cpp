// FanCheck and FillOutline. The geometry is CGAL's (Debian libcgal-dev, header-only): its
// orientation test is exact for any doubles, so a node on a straight edge or a repeated node
// is told as what it is, and its simplicity test and constrained Delaunay triangulation of a
// polygon are robust for collinear and repeated nodes. Its types stay in this file.
#include "construct/outline.h"

#include <CGAL/Constrained_Delaunay_triangulation_2.h>
#include <CGAL/Exact_predicates_inexact_constructions_kernel.h>
#include <CGAL/Polygon_2.h>
#include <CGAL/Spatial_sort_traits_adapter_2.h>
#include <CGAL/Triangulation_face_base_with_info_2.h>
#include <CGAL/Triangulation_vertex_base_with_info_2.h>
#include <CGAL/property_map.h>
#include <CGAL/spatial_sort.h>

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <list>
#include <queue>

namespace {

using Kernel = CGAL::Exact_predicates_inexact_constructions_kernel;
using Point = Kernel::Point_2;

int Turn(const Point& a, const Point& b, const Point& c) {
  switch (CGAL::orientation(a, b, c)) {
    case CGAL::LEFT_TURN:
      return 1;
    case CGAL::RIGHT_TURN:
      return -1;
    default:
      return 0;
  }
}

// For three points on a line: whether c lies between a and b, ends included.
bool Between(const Point& a, const Point& b, const Point& c) {
  return std::min(a.x(), b.x()) <= c.x() && c.x() <= std::max(a.x(), b.x()) &&
         std::min(a.y(), b.y()) <= c.y() && c.y() <= std::max(a.y(), b.y());
}

bool AroundFirst(FanShape shape) {
  return shape == FanShape::FirstNode || shape == FanShape::FirstNodeOpen;
}

}  // namespace

// ---- the check in one pass ----

int FanCheck::Orient(const Flat& a, const Flat& b, const Flat& c) {
  // The sign in doubles wherever their rounding cannot have changed it (the first bound of
  // Shewchuk's adaptive test), else CGAL's exact one: a fan of millions of nodes takes this
  // for every node, and all but the nearly flat triangles are settled in doubles.
  const double left = (b.x - a.x) * (c.y - a.y), right = (b.y - a.y) * (c.x - a.x);
  const double det = left - right,
               bound = 3.3306690738754716e-16 * (std::fabs(left) + std::fabs(right));
  if (det > bound) return 1;
  if (-det > bound) return -1;
  return Turn(Point(a.x, a.y), Point(b.x, b.y), Point(c.x, c.y));
}

FanCheck::FanCheck(FanShape shape, const MeshPoint& centre, bool is3D)
    : shape_(shape), is3D_(is3D), c_{centre.x, centre.y} {}

void FanCheck::Edge(const Flat& a, const Flat& b) {
  int turn = Orient(c_, a, b);
  if (turn > 0) pos_ = true;
  if (turn < 0) neg_ = true;
  if (sense_ == 0) sense_ = turn;
  // An edge through the centre: the centre is on the outline, which a sweep round it
  // cannot tell.
  if (turn == 0 && Between(Point(a.x, a.y), Point(b.x, b.y), Point(c_.x, c_.y))) unsure_ = true;
  // The chain's turns round the centre, counted where it crosses the line through the centre
  // to its right.
  if (a.y <= c_.y) {
    if (b.y > c_.y && turn > 0) ++winding_;
  } else if (b.y <= c_.y && turn < 0) {
    --winding_;
  }
}

void FanCheck::Nodes(const double* nodes, size_t count, int width) {
  for (const double* end = nodes + static_cast<size_t>(width) * count; nodes < end;
       nodes += width) {
    Take(Flat{nodes[0], nodes[1]});
  }
}

void FanCheck::Node(const MeshPoint& p) {
  Take(Flat{p.x, p.y});
}

void FanCheck::Take(const Flat& q) {
  if (nodes_ == 0) {
    first_ = last_ = q;
    nodes_ = 1;
    return;
  }
  Edge(last_, q);
  if (shape_ == FanShape::FirstNodeOpen) {
    // Where the node stands round the first node, from the second node on: a fan whose
    // triangles all turn one way has gone all the way round when it comes back to the
    // second node's side after passing its opposite.
    int side = 0;
    bool opposite = false;
    SideOf(q, &side, &opposite);
    if (sense_ != 0) half_ = HalfAfter(half_, side, opposite);
  } else if (shape_ == FanShape::FirstNode && nodes_ >= 2) {
    // The node before this one is no longer the last: of the nodes from the third to the
    // one before the last, keep the one furthest round as seen from the second node. Where
    // the closing triangle matters, the fan turns less than half round the first node, so
    // those nodes lie on the side of the line from the first to the second node that the fan
    // turns to, or on that line, where two can be in line with the second node and opposite:
    // such a tie is not told apart here.
    if (!hasFurthest_) {
      furthest_ = last_;
      hasFurthest_ = true;
    } else {
      Further(&furthest_, &furtherUnsure_, last_);
    }
  }
  last_ = q;
  ++nodes_;
}

void FanCheck::SideOf(const Flat& q, int* side, bool* opposite) const {
  *side = Orient(c_, first_, q);
  *opposite = *side == 0 && Between(Point(first_.x, first_.y), Point(q.x, q.y), Point(c_.x, c_.y));
}

int FanCheck::HalfAfter(int half, int side, bool opposite) const {
  if (half == 0 && (side == -sense_ || opposite)) return 1;
  if (half == 1 && (side == sense_ || (side == 0 && !opposite))) return 2;
  return half;
}

void FanCheck::Further(Flat* furthest, bool* unsure, const Flat& candidate) const {
  int turn = Orient(first_, *furthest, candidate);
  if (turn == 0 || sense_ == 0) {
    *unsure = true;
  } else if (turn == sense_) {
    *furthest = candidate;
  }
}

FanCheck::Part FanCheck::MakePart(const double* nodes, size_t count, int width) const {
  Part part;
  Extend(&part, nodes, count, width);
  return part;
}

void FanCheck::Extend(Part* part, const double* nodes, size_t count, int width) const {
  // The check's own state is only read: a copy takes the run's edges, all but the one from
  // the node before the run, which Join takes.
  if (count == 0) return;
  FanCheck run(shape_, MeshPoint{c_.x, c_.y, 0}, is3D_);
  run.first_ = first_;
  run.sense_ = sense_;
  run.pos_ = part->pos;
  run.neg_ = part->neg;
  run.unsure_ = part->unsure;
  run.winding_ = part->winding;
  size_t i = 0;
  if (part->count == 0) {
    part->head = part->tail = Flat{nodes[0], nodes[1]};
    i = 1;
  }
  part->count += static_cast<long>(count);
  Flat before = part->tail;
  for (; i < count; ++i) {
    const double* n = nodes + i * static_cast<size_t>(width);
    const Flat q{n[0], n[1]};
    run.Edge(before, q);
    if (shape_ == FanShape::FirstNodeOpen) {
      int side = 0;
      bool opposite = false;
      SideOf(q, &side, &opposite);
      for (int& h : part->halfAfter) h = HalfAfter(h, side, opposite);
    } else if (shape_ == FanShape::FirstNode) {
      if (!part->hasFurthest) {
        part->furthest = before;
        part->hasFurthest = true;
      } else {
        Further(&part->furthest, &part->furtherUnsure, before);
      }
    }
    before = q;
  }
  part->tail = before;
  part->pos = run.pos_;
  part->neg = run.neg_;
  part->unsure = run.unsure_;
  part->winding = run.winding_;
}

void FanCheck::Join(const Part& part) {
  if (part.count == 0) return;
  // The head as Take takes it, the rest from the part.
  Take(part.head);
  if (part.count == 1) return;
  pos_ = pos_ || part.pos;
  neg_ = neg_ || part.neg;
  unsure_ = unsure_ || part.unsure;
  winding_ += part.winding;
  if (shape_ == FanShape::FirstNodeOpen) {
    if (half_ < 2) half_ = part.halfAfter[half_];
  } else if (shape_ == FanShape::FirstNode && part.hasFurthest) {
    // The part's furthest, of its nodes but its tail, against the furthest before: where
    // it matters the nodes are in a half plane seen from the second node, whose order does
    // not depend on how the nodes are grouped.
    if (!hasFurthest_) {
      furthest_ = part.furthest;
      hasFurthest_ = true;
    } else {
      Further(&furthest_, &furtherUnsure_, part.furthest);
    }
    furtherUnsure_ = furtherUnsure_ || part.furtherUnsure;
  }
  last_ = part.tail;
  nodes_ += part.count - 1;
}

bool FanCheck::ClosingInside() const {
  if (furtherUnsure_) return false;
  return !hasFurthest_ || Orient(first_, last_, furthest_) * sense_ <= 0;
}

bool FanCheck::Serves() const {
  if (nodes_ < 2) return true;
  if (unsure_) return false;
  if (pos_ && neg_) return false;
  const int closing = Orient(c_, last_, first_);
  const bool cyclic = shape_ != FanShape::FirstNodeOpen;
  if (cyclic && closing == 0 &&
      Between(Point(last_.x, last_.y), Point(first_.x, first_.y), Point(c_.x, c_.y))) {
    return false;
  }
  FanCheck round = *this;
  round.Edge(last_, first_);
  const int sense = pos_ ? 1 : neg_ ? -1 : closing;
  if (sense == 0) return !is3D_;  // no area
  switch (shape_) {
    case FanShape::FirstNodeOpen:
      return half_ < 2;
    case FanShape::CentreOpen:
      if (closing != 0) return false;
      [[fallthrough]];
    case FanShape::Centre:
      return closing != -sense && round.winding_ == sense;
    case FanShape::FirstNode:
      // Inside the other nodes, the first node is the centre of a closed fan ...
      if (closing != -sense && round.winding_ == sense) return true;
      // ... and outside them a corner, whose closing triangle must stay inside.
      return closing == -sense && round.winding_ == 0 && ClosingInside();
  }
  return false;
}

// ---- the decision with all the nodes ----

namespace {

using Polygon = CGAL::Polygon_2<Kernel>;

// The coordinate dropped to see the nodes flat: 0, 1 or 2 for x, y or z.
struct Plane {
  int dropped = 2;
};

double Coord(const MeshPoint& p, int axis) {
  return axis == 0 ? p.x : axis == 1 ? p.y : p.z;
}

// The plane of the nodes: false when they lie on a line (no area) or in no plane, within
// the six decimals the scene file has of them.
bool PlaneOf(const std::vector<MeshPoint>& nodes, Plane* plane) {
  auto minus = [](const MeshPoint& a, const MeshPoint& b) {
    return MeshPoint{a.x - b.x, a.y - b.y, a.z - b.z};
  };
  auto dot = [](const MeshPoint& a, const MeshPoint& b) {
    return a.x * b.x + a.y * b.y + a.z * b.z;
  };
  auto cross = [](const MeshPoint& a, const MeshPoint& b) {
    return MeshPoint{a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
  };
  const MeshPoint& a = nodes[0];
  MeshPoint far = a;
  double farthest = 0;
  for (const MeshPoint& p : nodes) {
    MeshPoint d = minus(p, a);
    if (dot(d, d) > farthest) farthest = dot(d, d), far = p;
  }
  if (farthest == 0) return false;
  const MeshPoint line = minus(far, a);
  MeshPoint normal{0, 0, 0};
  double largest = 0;
  for (const MeshPoint& p : nodes) {
    MeshPoint n = cross(line, minus(p, a));
    if (dot(n, n) > largest) largest = dot(n, n), normal = n;
  }
  if (largest == 0) return false;
  const double length = std::sqrt(largest);
  const double within = 1e-6 + 1e-9 * std::sqrt(farthest);
  for (const MeshPoint& p : nodes) {
    if (std::fabs(dot(minus(p, a), normal)) / length > within) return false;
  }
  double nx = std::fabs(normal.x), ny = std::fabs(normal.y), nz = std::fabs(normal.z);
  plane->dropped = nz >= nx && nz >= ny ? 2 : nx >= ny ? 0 : 1;
  return true;
}

// The point as seen along the dropped coordinate, the other two in their cyclic order.
Point Flatten(const MeshPoint& p, const Plane& plane) {
  int u = (plane.dropped + 1) % 3, v = (plane.dropped + 2) % 3;
  return Point(Coord(p, u), Coord(p, v));
}

// Whether `p` lies inside the polygon of `ring`, not on it.
bool StrictlyInside(const Point& p, const std::vector<Point>& ring) {
  long winding = 0;
  for (size_t i = 0; i < ring.size(); ++i) {
    const Point& a = ring[i];
    const Point& b = ring[(i + 1) % ring.size()];
    int turn = Turn(a, b, p);
    if (turn == 0 && Between(a, b, p)) return false;
    if (a.y() <= p.y()) {
      if (b.y() > p.y() && turn > 0) ++winding;
    } else if (b.y() <= p.y() && turn < 0) {
      --winding;
    }
  }
  return winding != 0;
}

// The fan's triangles around `centre`, between the nodes `from` to `to` in turn (numbers of
// `flat`) and, where `closed`, between `to` and `from`: whether each turns as the outline
// (`sense`) or has no area.
bool FanTurns(const std::vector<Point>& flat, const Point& centre, size_t from, size_t to,
              bool closed, int sense) {
  for (size_t i = from; i < to; ++i) {
    if (Turn(centre, flat[i], flat[i + 1]) == -sense) return false;
  }
  return !closed || Turn(centre, flat[to], flat[from]) != -sense;
}

// Whether the program's own fan of `shape` covers the simple outline that turns as `sense`, and
// nothing outside it. A fan whose triangles all turn as the outline covers each point of it
// as often as the outline winds round that point: once inside, never outside.
bool FanFills(FanShape shape, const std::vector<Point>& flat, const Point& centre, int sense,
              bool firstIsCorner) {
  const size_t last = flat.size() - 1;
  switch (shape) {
    case FanShape::Centre:
      return FanTurns(flat, centre, 0, last, true, sense);
    case FanShape::CentreOpen:
      // The triangle the fan leaves out must have no area.
      return FanTurns(flat, centre, 0, last, false, sense) &&
             Turn(centre, flat[last], flat[0]) == 0;
    case FanShape::FirstNodeOpen:
      return FanTurns(flat, centre, 1, last, false, sense);
    case FanShape::FirstNode:
      if (!firstIsCorner) return FanTurns(flat, centre, 1, last, true, sense);
      if (!FanTurns(flat, centre, 1, last, false, sense)) return false;
      // The closing triangle of a fan around a corner stays inside when no node lies in it.
      {
        int away = Turn(flat[1], flat[last], flat[0]);
        if (away == 0) return true;
        for (size_t i = 2; i < last; ++i) {
          if (Turn(flat[1], flat[last], flat[i]) == away) return false;
        }
      }
      return true;
  }
  return false;
}

struct FaceInfo {
  int depth = -1;  // how many outline edges lie between the face and the outside
};
using VertexBase = CGAL::Triangulation_vertex_base_with_info_2<long, Kernel>;
using FaceBase = CGAL::Constrained_triangulation_face_base_2<
    Kernel, CGAL::Triangulation_face_base_with_info_2<FaceInfo, Kernel>>;
using Cdt = CGAL::Constrained_Delaunay_triangulation_2<
    Kernel, CGAL::Triangulation_data_structure_2<VertexBase, FaceBase>, CGAL::Exact_predicates_tag>;

// Gives each face its depth, starting from the outside.
void MarkDepths(Cdt& cdt) {
  std::queue<Cdt::Face_handle> next;  // faces whose depth is known, to spread it from
  std::queue<Cdt::Edge> borders;      // outline edges met, with their inner face unmarked
  auto spread = [&](Cdt::Face_handle start, int depth) {
    if (start->info().depth != -1) return;
    start->info().depth = depth;
    next.push(start);
    while (!next.empty()) {
      Cdt::Face_handle f = next.front();
      next.pop();
      for (int i = 0; i < 3; ++i) {
        Cdt::Face_handle n = f->neighbor(i);
        if (n->info().depth != -1) continue;
        if (cdt.is_constrained(Cdt::Edge(f, i))) {
          borders.push(Cdt::Edge(f, i));
        } else {
          n->info().depth = depth;
          next.push(n);
        }
      }
    }
  };
  spread(cdt.infinite_face(), 0);
  while (!borders.empty()) {
    Cdt::Edge e = borders.front();
    borders.pop();
    spread(e.first->neighbor(e.second), e.first->info().depth + 1);
  }
}

// The triangles of the simple outline `ring` (numbers of `flat`), turned as `sense`.
std::vector<std::array<long, 3>> Triangulate(const std::vector<Point>& flat,
                                             const std::vector<long>& ring, int sense) {
  // The points go in in an order that keeps each near the one before (the outline's own
  // order, along a curve, costs the Delaunay triangulation many times the flips), and then
  // the outline's edges.
  std::vector<Point> points;
  points.reserve(ring.size());
  for (long i : ring) points.push_back(flat[static_cast<size_t>(i)]);
  std::vector<size_t> order(points.size());
  for (size_t k = 0; k < order.size(); ++k) order[k] = k;
  using SortTraits =
      CGAL::Spatial_sort_traits_adapter_2<Kernel, CGAL::Pointer_property_map<Point>::type>;
  CGAL::spatial_sort(order.begin(), order.end(), SortTraits(CGAL::make_property_map(points)));
  Cdt cdt;
  std::vector<Cdt::Vertex_handle> vertices(ring.size());
  Cdt::Face_handle hint;
  for (size_t at : order) {
    Cdt::Vertex_handle v = cdt.insert(points[at], hint);
    v->info() = ring[at];
    vertices[at] = v;
    hint = v->face();
  }
  for (size_t i = 0; i < vertices.size(); ++i) {
    cdt.insert_constraint(vertices[i], vertices[(i + 1) % vertices.size()]);
  }
  MarkDepths(cdt);
  std::vector<std::array<long, 3>> triangles;
  for (Cdt::Face_handle f : cdt.finite_face_handles()) {
    if (f->info().depth % 2 != 1) continue;
    std::array<long, 3> t = {f->vertex(0)->info(), f->vertex(1)->info(), f->vertex(2)->info()};
    if (sense < 0) std::swap(t[1], t[2]);  // the triangulation's faces turn counterclockwise
    triangles.push_back(t);
  }
  return triangles;
}

}  // namespace

OutlineFill FillOutline(FanShape shape, const MeshPoint& centre,
                        const std::vector<MeshPoint>& nodes) {
  OutlineFill result;
  const bool aroundFirst = AroundFirst(shape);
  if (nodes.size() < (aroundFirst ? 3u : 2u)) return result;
  Plane plane;
  if (!PlaneOf(nodes, &plane)) return result;  // no area, or a fan in space
  std::vector<Point> flat;
  flat.reserve(nodes.size());
  for (const MeshPoint& p : nodes) flat.push_back(Flatten(p, plane));
  const Point fanCentre = aroundFirst ? flat[0] : Flatten(centre, plane);

  // The outline takes the first node as a corner unless the closed fan has it inside.
  bool firstIsCorner = shape == FanShape::FirstNodeOpen;
  if (shape == FanShape::FirstNode) {
    firstIsCorner = !StrictlyInside(flat[0], std::vector<Point>(flat.begin() + 1, flat.end()));
  }
  std::vector<long> ring;
  for (size_t i = aroundFirst && !firstIsCorner ? 1 : 0; i < flat.size(); ++i) {
    if (ring.empty() || flat[static_cast<size_t>(ring.back())] != flat[i]) {
      ring.push_back(static_cast<long>(i));
    }
  }
  while (ring.size() > 1 &&
         flat[static_cast<size_t>(ring.back())] == flat[static_cast<size_t>(ring.front())]) {
    ring.pop_back();
  }
  if (ring.size() < 3) return result;
  Polygon polygon;
  for (long i : ring) polygon.push_back(flat[static_cast<size_t>(i)]);
  bool area = false;
  for (size_t i = 2; i < ring.size() && !area; ++i) {
    area = Turn(flat[static_cast<size_t>(ring[0])], flat[static_cast<size_t>(ring[1])],
                flat[static_cast<size_t>(ring[i])]) != 0;
  }
  if (!area) return result;
  if (!polygon.is_simple()) {
    result.fill = Fill::CrossesItself;
    return result;
  }
  const int sense = polygon.orientation() == CGAL::COUNTERCLOCKWISE ? 1 : -1;
  if (FanFills(shape, flat, fanCentre, sense, firstIsCorner)) return result;
  result.fill = Fill::Triangles;
  result.triangles = Triangulate(flat, ring, sense);
  return result;
}
