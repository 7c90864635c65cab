// The fan's check in one pass, made in parts of runs of nodes and joined in order, decides as
// the check given the same nodes one by one.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <utility>
#include <vector>

#include "construct/outline.h"

namespace {

using Nodes = std::vector<MeshPoint>;

Nodes Circle(int n, double r, double turns = 1, double wave = 0) {
  Nodes nodes;
  for (int i = 0; i < n; ++i) {
    double t = 6.283185307179586 * turns * i / n;
    double rr = r + wave * std::sin(7 * t);
    nodes.push_back({rr * std::cos(t), rr * std::sin(t), 0});
  }
  return nodes;
}

Nodes Reversed(Nodes nodes) {
  return Nodes(nodes.rbegin(), nodes.rend());
}

// `outline` with `first` before it: the file of a fan around its first node.
Nodes After(const MeshPoint& first, const Nodes& outline) {
  Nodes nodes{first};
  nodes.insert(nodes.end(), outline.begin(), outline.end());
  return nodes;
}

struct Outline {
  const char* name;
  Nodes nodes;  // the file's nodes
};

std::vector<Outline> Outlines() {
  const Nodes u = {{0, 0, 0}, {3, 0, 0}, {3, 3, 0}, {2, 3, 0},
                   {2, 1, 0}, {1, 1, 0}, {1, 3, 0}, {0, 3, 0}};
  const Nodes circle = Circle(40, 5);
  Nodes line;  // nodes in line with the first two before the outline turns
  for (int i = 0; i < 6; ++i) line.push_back({1.0 + i, 0, 0});
  for (const MeshPoint& p : Circle(30, 6)) line.push_back(p);
  // Around the corner (0, 0): the closing triangle holds (0.5, 1) in the first, no node in
  // the second.
  const Nodes notch = {{0, 0, 0}, {4, 0, 0}, {4, 1, 0}, {3, 3, 0}, {0.5, 1, 0}, {0, 4, 0}};
  const Nodes bulge = {{0, 0, 0}, {4, 0, 0}, {4, 1, 0}, {3, 3, 0}, {2.5, 3, 0}, {0, 4, 0}};
  // Two nodes in line with the second node, seen from it.
  const Nodes tie = {{0, 0, 0}, {4, 0, 0}, {4, 1, 0}, {3, 2, 0}, {2, 4, 0}, {1, 5, 0}, {0, 4, 0}};
  // The first node on an edge of the outline.
  const Nodes onEdge = {{0, 0, 0},  {3, 0, 0},   {3, 3, 0}, {-1, 3, 0},
                        {-3, 0, 0}, {-1, -1, 0}, {1, 1, 0}};
  const Nodes onSquare = {{0, 0, 0}, {2, 2, 0}, {-2, 2, 0}, {-2, 0, 0}, {2, 0, 0}};
  // A fan that turns back once: two nodes of a circle swapped.
  Nodes backStep = Circle(40, 5);
  std::swap(backStep[20], backStep[21]);
  Nodes bowTie = {{0, 0, 0}, {2, 2, 0}, {2, 0, 0}, {0, 2, 0}, {0, 0.5, 0}};
  return {
      {"convex, from a corner", circle},
      {"convex, from a corner, reversed", Reversed(circle)},
      {"convex, with its centre first", After({0, 0, 0}, circle)},
      {"concave U", u},
      {"concave U, reversed", Reversed(u)},
      {"U with a centre in its notch", After({1.5, 1.75, 0}, u)},
      {"wavy, centre first", After({0, 0, 0}, Circle(300, 10, 1, 3))},
      {"wavy, from a corner", Circle(300, 10, 1, 3)},
      {"a spiral of two turns", After({0, 0, 0}, Circle(80, 4, 2, 0.2))},
      {"three quarters of a circle", Circle(30, 5, 0.75)},
      {"nodes in line first", line},
      {"a node in the closing triangle", notch},
      {"no node in the closing triangle", bulge},
      {"nodes in line seen from the second", tie},
      {"the first node on an edge", onEdge},
      {"the first node on an edge of a square", onSquare},
      {"a step back", After({0, 0, 0}, backStep)},
      {"a step back, reversed", After({0, 0, 0}, Reversed(backStep))},
      {"a bow tie", bowTie},
      {"a bow tie, centre first", After({1, 1, 0}, bowTie)},
  };
}

// The check of `nodes`: the fan's centre as the shape has it, the outline nodes one by one.
FanCheck NodeByNode(FanShape shape, const Nodes& nodes, const MeshPoint& mean) {
  bool aroundFirst = shape == FanShape::FirstNode || shape == FanShape::FirstNodeOpen;
  FanCheck check(shape, aroundFirst ? nodes[0] : mean, false);
  for (size_t i = aroundFirst ? 1 : 0; i < nodes.size(); ++i) check.Node(nodes[i]);
  return check;
}

// The same, one by one until the check is ready and then in parts of `run` nodes, each made
// `piece` nodes at a time (a piece of `run` or more: at once).
FanCheck InParts(FanShape shape, const Nodes& nodes, const MeshPoint& mean, size_t run,
                 size_t piece, long* joined) {
  bool aroundFirst = shape == FanShape::FirstNode || shape == FanShape::FirstNodeOpen;
  FanCheck check(shape, aroundFirst ? nodes[0] : mean, false);
  size_t i = aroundFirst ? 1 : 0;
  for (; i < nodes.size() && !check.Ready(); ++i) check.Node(nodes[i]);
  std::vector<double> numbers;
  for (size_t k = i; k < nodes.size(); ++k) {
    numbers.push_back(nodes[k].x);
    numbers.push_back(nodes[k].y);
  }
  // The parts are all made before any is joined, as the chunks' threads make them.
  std::vector<FanCheck::Part> parts;
  for (size_t at = 0; at < numbers.size() / 2; at += run) {
    size_t count = std::min(run, numbers.size() / 2 - at);
    if (piece >= run) {
      parts.push_back(check.MakePart(numbers.data() + 2 * at, count, 2));
      continue;
    }
    FanCheck::Part part;
    for (size_t from = 0; from < count; from += piece) {
      check.Extend(&part, numbers.data() + 2 * (at + from), std::min(piece, count - from), 2);
    }
    parts.push_back(part);
  }
  for (const FanCheck::Part& part : parts) check.Join(part);
  *joined += static_cast<long>(numbers.size() / 2);
  return check;
}

TEST(FanCheck, PartsJoinedInOrderDecideAsTheNodesOneByOne) {
  const FanShape shapes[] = {FanShape::Centre, FanShape::CentreOpen, FanShape::FirstNode,
                             FanShape::FirstNodeOpen};
  const char* shapeNames[] = {"centre", "centre, open", "first node", "first node, open"};
  int serves = 0, not_ = 0;
  long joined = 0;
  for (const Outline& outline : Outlines()) {
    MeshPoint mean{0, 0, 0};
    for (const MeshPoint& p : outline.nodes) mean.x += p.x, mean.y += p.y;
    mean.x /= static_cast<double>(outline.nodes.size());
    mean.y /= static_cast<double>(outline.nodes.size());
    for (int s = 0; s < 4; ++s) {
      const bool expected = NodeByNode(shapes[s], outline.nodes, mean).Serves();
      (expected ? serves : not_) += 1;
      for (size_t run : {1, 2, 3, 5, 8, 1000}) {
        // Pieces as long as the run or longer hand it on whole, as the first row does.
        std::vector<size_t> pieces{run};
        for (size_t piece : {size_t{1}, size_t{3}}) {
          if (piece < run) pieces.push_back(piece);
        }
        for (size_t piece : pieces) {
          SCOPED_TRACE(std::string(outline.name) + ", " + shapeNames[s] + ", runs of " +
                       std::to_string(run) + " in pieces of " + std::to_string(piece));
          EXPECT_EQ(InParts(shapes[s], outline.nodes, mean, run, piece, &joined).Serves(),
                    expected);
        }
      }
    }
  }
  // The table holds fans of both answers, and most nodes went in parts.
  EXPECT_GT(serves, 10);
  EXPECT_GT(not_, 10);
  EXPECT_GT(joined, 10000);
}

}  // namespace
