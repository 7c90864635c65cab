// The mesh2 block of a construction whose points come node by node from a regular coordinate
// file and whose faces follow from the number of nodes (the polygon fans and the extrusions):
// the file is read in chunks of bytes by several threads at once, once to count and check its
// nodes, and once for the points, whose text the scene file's workers make chunk by chunk.
#pragma once

#include <sys/types.h>

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "construct/coordfile.h"
#include "odlib/mesh_rows.h"
#include "odlib/mesh_writer.h"

// The points a node of the coordinate file gives: the node itself, x and y as read and z as
// read from a 3D file or else `plane`; and, where `twoPoints`, a second one below it, at z +
// `below` when `belowRelative`, else at `below`.
struct NodePoints {
  bool is3D = false;
  double plane = 0;
  bool twoPoints = false;
  bool belowRelative = false;
  double below = 0;

  // The points of the node of `numbers` (x, y and, in a 3D file, z) into `into`; how many.
  int Of(const double* numbers, double* into) const;
  int PerNode() const { return twoPoints ? 2 : 1; }
};

// The points that the nodes within `reach` give, taken into the scene file's extent: a
// node's points move with its numbers, so those of the reach's corners bound them all.
void TakeReach(const NodePoints& points, const SceneExtent& reach);

// Such a mesh: its points, its counts for a number of nodes, the rule of its faces, and the
// fewest nodes it takes (with fewer, the file holds too few nodes).
struct NodeMesh {
  NodePoints points;
  std::function<MeshCounts(long nodes)> counts;
  FacesOfCounts faces;
  long fewestNodes = 1;
};

// A chunk's lines are those that begin within its bytes (ReadChunkLines). Chunks of this size
// make the text of a chunk's points about 150 kB, large enough that a worker's share of
// handing it over stays small.
constexpr size_t kNodeChunk = 128 << 10;

// The open coordinate file `pf->in`, from where it stands, when it is a regular file.
class NodeChunks {
 public:
  explicit NodeChunks(size_t chunk = kNodeChunk);
  // False when the file is not a regular file: then it is to be read as a stream.
  bool Usable() const { return fd_ != nullptr; }

  // The counting reading: the nodes, and with `sum` the sums of their x, y and (3D) z added
  // in the file's order, the comment lines copied on the way as `comments` asks; a number
  // that is not finite throws CoordNumberNotFinite from its line, the comment lines before it
  // copied. A read error ends the reading there and is kept for CloseCoordFile. With `parts`,
  // the nodes' numbers are worked on by it too.
  NodeSums Count(bool is3D, Comments comments, bool sum, NodeRunParts* parts = nullptr);

  // Readies `parts` for the points' reading, on this thread: the counted nodes from the first
  // are made and joined here, a node after the other, each in its chunk's slot, until it is
  // Ready. How many nodes were taken so.
  long long Prime(NodeRunParts& parts);

  // The block of `mesh` from the counted nodes, `leading` (the fan's centre) its first point
  // when given. False when the file holds fewer than `mesh.fewestNodes` nodes; a block of no
  // face is not written. When the file no longer holds what was counted, the lists still
  // have their counts: each chunk gives the points of as many nodes as were counted in it,
  // origins for those it no longer holds and for a node with a number that is not finite,
  // which is reported by a CoordNumberNotFinite thrown once the block is written; a read
  // error is kept for CloseCoordFile. With `parts`, the nodes after the first `primed` are
  // worked on by it too, as they are read for their points (so the same nodes as the
  // block's, origins included), and joined once the block is written.
  bool WriteBlock(const NodeMesh& mesh, const MeshPoint* leading,
                  std::shared_ptr<NodeRunParts> parts = nullptr, long long primed = 0);

  // The problems the points' readings met, on the scene file's workers.
  struct Problems;

 private:
  // The points of the counted nodes into `runs`, a run a chunk, the parts of the nodes after
  // the first `primed` made where they are read.
  void TellPoints(mesh2::BlockPoints& runs, const NodePoints& points,
                  const std::shared_ptr<NodeRunParts>& parts, long long primed) const;
  // After the points are written: the problems they met, told.
  void TellProblems() const;

  class CountingReading;
  struct SharedFd;
  std::shared_ptr<SharedFd> fd_;  // a descriptor of its own, for the workers' reads
  off_t start_ = 0;
  off_t size_ = 0;
  size_t chunk_;
  long firstLine_ = 0;  // the lines before the reading began
  int width_ = 2;       // the numbers of a node
  // What the counting reading found in each chunk.
  std::vector<uint32_t> nodes_, lines_;
  long long nodeCount_ = 0;
  std::shared_ptr<Problems> problems_;
};

// Writes the mesh that `source` tells (WriteFlatMesh's telling) into the open object in the
// scene file's row: a mesh2 block of `mesh` read in chunks from a regular coordinate file,
// or else as WriteFlatMesh writes it. False when the file holds too few nodes.
template <typename Source>
bool WriteNodeMesh(const Source& source, const NodeMesh& mesh) {
  const MeshRow& row = SceneMeshRow();
  if (row.form == MeshRow::Form::Block) {
    // The block reads its file twice: a pipe's is copied first. One that cannot be copied
    // writes nothing; its error is told on closing the file.
    if (!SpoolCoordFile()) return true;
    // Chunks of about the same text whatever the points a node gives: the text of a chunk's
    // points is in memory until it is written.
    NodeChunks chunks(kNodeChunk / static_cast<size_t>(mesh.points.PerNode()));
    if (chunks.Usable()) {
      // The sums are made only to take the nodes' reach, when it is asked for.
      NodeSums sums = chunks.Count(mesh.points.is3D, row.firstComments, SceneExtent::everyPoint);
      TakeReach(mesh.points, sums.reach);
      return chunks.WriteBlock(mesh, nullptr);
    }
  }
  return WriteFlatMesh(source, RewindCoordFile, nullptr, mesh.faces);
}
