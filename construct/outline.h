// Whether a complex polygon's fan fills its outline, and the outline's own triangles where
// it does not.
#pragma once

#include <array>
#include <cstddef>
#include <vector>

#include "odlib/mesh_writer.h"

// The fans of the complex polygon: around the mean of the nodes, whose outline is all the
// nodes; or around the file's first node, whose outline takes that node as a corner unless
// the closed fan has it inside the other nodes.
enum class FanShape { Centre, CentreOpen, FirstNode, FirstNodeOpen };

// A check of the fan in one pass over its outline nodes, holding none of them: Serves is true
// only where the fan surely covers its outline and nothing outside it, or where nothing is to
// be filled (no area). False means "not sure": FillOutline decides with all the nodes. A 3D
// fan is judged as seen along z: where that view is filled exactly the fan is kept, planar
// or not.
class FanCheck {
 public:
  // `centre` is the fan's centre: the mean, or the first node. A fan of a 3D file that has
  // no area seen along z may have some seen otherwise: it is not settled here.
  FanCheck(FanShape shape, const MeshPoint& centre, bool is3D);
  // The next outline node (for a fan around the first node, the nodes after it).
  void Node(const MeshPoint& p);
  // The next `count` of them, x and y the first two of each `width` numbers.
  void Nodes(const double* nodes, size_t count, int width);
  bool Serves() const;

 private:
  struct Flat {
    double x, y;
  };

 public:
  // What a run of nodes that follows others gives the check, made on any thread once the
  // check is Ready and taken by Join in the nodes' order: the same as the run's nodes given
  // one by one.
  struct Part {
    long count = 0;
    Flat head{}, tail{};
    bool pos = false, neg = false, unsure = false;
    long winding = 0;
    int halfAfter[2] = {0, 1};  // the open fan around the first node: `half_` after its
                                // nodes but the head, from 0 and from 1
    Flat furthest{};            // closed: the furthest of the run's nodes but its tail
    bool hasFurthest = false, furtherUnsure = false;
  };
  // Whether parts can be made: the centre, the first outline node and the turn of the fan
  // are known, which each part is made with.
  bool Ready() const { return nodes_ >= 1 && sense_ != 0; }
  // The part of `count` nodes of `width` numbers each.
  Part MakePart(const double* nodes, size_t count, int width) const;
  // `part` made the part of its nodes and then these: a run's part made piece by piece.
  void Extend(Part* part, const double* nodes, size_t count, int width) const;
  void Join(const Part& part);

 private:
  // The sign of the triangle a, b, c (1 counterclockwise, -1 clockwise, 0 none), exactly.
  static int Orient(const Flat& a, const Flat& b, const Flat& c);
  void Take(const Flat& q);
  // The open fan's `half_` after node q, from `half`, the sense known.
  int HalfAfter(int half, int side, bool opposite) const;
  // Where q stands round the first node, from the second node.
  void SideOf(const Flat& q, int* side, bool* opposite) const;
  // Keeps the further of `furthest` and `candidate` as the closed fan's Take does.
  void Further(Flat* furthest, bool* unsure, const Flat& candidate) const;
  // One edge of the chain around the centre, from a to b.
  void Edge(const Flat& a, const Flat& b);
  // Whether the fan around the first node, closed with the node outside the others, keeps
  // its closing triangle inside the outline.
  bool ClosingInside() const;

  FanShape shape_;
  bool is3D_;
  Flat c_;
  Flat first_{}, last_{};
  long nodes_ = 0;
  bool pos_ = false, neg_ = false;  // fan triangles of either turn
  bool unsure_ = false;             // the centre on an edge, or a case not told apart here
  int sense_ = 0;                   // the turn of the first fan triangle of any area
  long winding_ = 0;                // of the chain around the centre
  int half_ = 0;  // how far round the first node the open fan has come: 0, past a half, past all
  // The fan around the first node: of the nodes from the third to the one before the last,
  // the one furthest round as seen from the second node.
  Flat furthest_{};
  bool hasFurthest_ = false;
  bool furtherUnsure_ = false;  // a node of those that the furthest one cannot be told among
};

// What to write for a polygon's outline.
enum class Fill {
  Fan,            // the fan, as it is: it fills the outline, or nothing is to be filled
  Triangles,      // the outline's own triangles
  CrossesItself,  // the fan, though the outline crosses itself
};

struct OutlineFill {
  Fill fill = Fill::Fan;
  // The triangles, as numbers of the nodes, turned as the outline runs.
  std::vector<std::array<long, 3>> triangles;
};

// Decides with all of the nodes: `nodes` are those of the file in its order (for a fan
// around the first node, that node first), `centre` the fan's centre. The outline is
// triangulated where it lies in a plane (within the six decimals of the scene file), does
// not cross itself, and the fan would cover area outside it or leave part of it uncovered.
OutlineFill FillOutline(FanShape shape, const MeshPoint& centre,
                        const std::vector<MeshPoint>& nodes);
