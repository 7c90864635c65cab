// Coordinate files: asking for and opening them, reading them a line at a time, and the
// stream reading of their nodes in blocks (its lines, comments and numbers: line_blocks.h).
#pragma once

#include <cstddef>
#include <functional>
#include <initializer_list>
#include <string>
#include <string_view>

#include "construct/line_blocks.h"
#include "odlib/extent.h"
#include "odlib/mesh_writer.h"

// One line of the coordinate file `pf->in` at a time, its line end kept, whatever its
// length. The buffer is reused, so memory follows the longest line, not the file's size.
class LineBuffer {
 public:
  LineBuffer() = default;
  ~LineBuffer();
  LineBuffer(const LineBuffer&) = delete;
  LineBuffer& operator=(const LineBuffer&) = delete;

  // Reads the next line; false at the end of the file or when the file cannot be read.
  bool Read();
  std::string_view Line() const { return {text_, length_}; }
  // The line as a C string: a data line ends, for its numbers, at a NUL byte inside it.
  const char* Text() const { return text_; }

 private:
  char* text_ = nullptr;
  size_t capacity_ = 0;
  size_t length_ = 0;
};

// SplitNumbers on a line of the coordinate file, then each number checked: throws
// CoordNumberNotFinite for one the renderers cannot read.
void ReadNumbers(const LineBuffer& line, double* into, int count);
void ReadNumbers(const LineBuffer& line, long double* into, int count);
// Tells the user of the number that stopped a construction, once the coordinate file is
// closed and what was written before it has gone out, and waits for a key.
void ReportNotFinite(const CoordNumberNotFinite& bad);

// A polygon or extrusion node: x and y, and z only from a 3D file, so that in a 2D file
// `z` keeps the plane it was given.
void ReadNode(const LineBuffer& line, bool is3D, double* x, double* y, double* z);
// The check of ReadNode alone, for a reading that only counts the nodes: throws
// CoordNumberNotFinite where ReadNode would. A plain line shorter than ReadablePlainLength
// is not converted at all.
void CheckNode(const LineBuffer& line, bool is3D);

// Copies a comment line of the coordinate file into the scene file as `comments` asks.
void CopyComment(std::string_view line, Comments comments);
// Copies the comment lines of `text`, one after the other, as CopyComment does.
void CopyComments(std::string_view text, Comments comments);
// Keeps `error` as the reason the coordinate file could not be read, unless one is kept.
void KeepReadError(int error);
// The lines read since the file was opened or put back at its start.
long LinesRead();

// Prints the name prompt and reads one word into `pf->FileIn`.
void AskCoordFileName();
// Opens `pf->FileIn` into `pf->in`; when that fails, tells the user, waits for a key and
// returns false.
bool OpenCoordFile();
// Closes the coordinate file and writes out what the construction wrote. False when a read
// failed before its end (the lines after the failure were never seen): then the user is
// told why and a key is waited for.
bool CloseCoordFile();
// Puts the coordinate file back at its start for another reading; false, with the reason kept
// for CloseCoordFile, when it cannot be.
bool RewindCoordFile();
// Whether the open coordinate file is a regular file, which can be opened and read again.
bool CoordFileIsRegular();
// A coordinate file that cannot be read twice (a pipe), copied from where it stands into a
// temporary file of its own, which takes its place; a regular file is left as it is. False,
// the error kept for CloseCoordFile, when it cannot be read or copied.
bool SpoolCoordFile();

// Reads up to the next data line, copying the comment lines on the way into the scene file
// (or skipping them); false at the end of the file.
bool NextDataLine(LineBuffer& line, Comments comments);

// `block` is the size of a reading; a file that ends within the first one is read by this
// thread alone.
constexpr size_t kNodeBlock = 1 << 20;

// The block of a reading that hands its nodes to a mesh writer, whose own buffers are in
// memory at the same time.
constexpr size_t kPointBlock = 1 << 18;

// A run of `count` nodes of the coordinate file, in its order: x and y, and z in a 3D file,
// one after the other.
using NodeRuns = std::function<void(const double* nodes, size_t count)>;
// Work on runs of nodes, made where a reading's threads convert them and joined on the calling
// thread in the file's order. Each run has a slot, which holds its part from where it is made
// until it is joined: a chunk of a NodeChunks reading, or a share of one of the two blocks
// ReadNodes has in hand.
class NodeRunParts {
 public:
  virtual ~NodeRunParts() = default;
  // Before all else: the number of slots.
  virtual void Begin(size_t slots) = 0;
  // Whether the parts may be made on any thread: until then, each run's part is made on the
  // calling thread right before it is joined. Once true, it stays true.
  virtual bool Ready() = 0;
  // How many of each node's numbers, the first of its `width`, the parts look at: a reading
  // that converts numbers for the parts alone converts those and hands on runs of so many.
  virtual int Wanted(int width) const { return width; }
  // The part of the run in slot `slot`, of its `count` nodes' numbers, `width` a node. A run
  // may be handed on in pieces, one after the other on one thread: its part is of them all.
  virtual void Part(size_t slot, const double* nodes, size_t count, int width) = 0;
  // The part in slot `slot`, on the calling thread, after those of the runs before it.
  virtual void Join(size_t slot) = 0;
};

// The nodes of the coordinate file from where it stands to its end handed to `take` on this
// thread, in the file's order: the very numbers of a loop of NextDataLine and ReadNode with
// `comments`, the comment lines copied between them where they stand and a number that is
// not finite thrown from its line after the nodes and comments before it. A file larger than
// a block is read in blocks whose lines are converted by several threads at once; the memory
// it takes is a few blocks, whatever the file's size. With `parts`, the nodes are worked on by
// it too, each block's threads making the parts of their runs once it is Ready.
void ReadNodes(bool is3D, Comments comments, const NodeRuns& take, size_t block = kNodeBlock,
               NodeRunParts* parts = nullptr);

// The nodes of the coordinate file from where it stands to its end: how many, and the sums
// of their x, y and (in a 3D file) z, added in the file's order, the very sums of a loop of
// NextDataLine and ReadNode with `comments`, comment lines copied on the way as it copies
// them and a number that is not finite thrown from its line the same way. A file larger than
// a block is read in blocks whose lines are converted by several threads at once.
struct NodeSums {
  long long count = 0;
  double x = 0, y = 0, z = 0;
  long lastLine = 0;  // the line the reading ended on
  SceneExtent reach;  // of the nodes' numbers, where SceneExtent::everyPoint asks for it
};
NodeSums SumNodes(bool is3D, Comments comments, size_t block = kNodeBlock);

// The nodes from where the coordinate file stands to its end as the points of `mesh`, each
// handed to `take` in the file's order, the comment lines copied on the way as the mesh asks.
// A point of a 2D file lies in `plane`. Converted in blocks (ReadNodes) when the mesh works
// with coordinates; else read a line at a time, checked when the mesh checks them, every
// point at 0, 0 in `plane`. With `parts`, the nodes' numbers are worked on by it too.
template <typename Mesh, typename Take>
void ForEachPoint(const Mesh& mesh, bool is3D, double plane, Take&& take,
                  NodeRunParts* parts = nullptr) {
  if (mesh.NeedsCoordinates()) {
    const size_t width = is3D ? 3 : 2;
    ReadNodes(
        is3D, mesh.CommentLines(),
        [&](const double* nodes, size_t count) {
          for (const double* end = nodes + width * count; nodes < end; nodes += width)
            take(MeshPoint{nodes[0], nodes[1], is3D ? nodes[2] : plane});
        },
        kPointBlock, parts);
    return;
  }
  if (parts != nullptr) parts->Begin(1);
  LineBuffer line;
  while (NextDataLine(line, mesh.CommentLines())) {
    if (mesh.ChecksCoordinates()) CheckNode(line, is3D);
    take(MeshPoint{0, 0, plane});
    if (parts != nullptr) {
      const double origin[3] = {0, 0, 0};
      parts->Part(0, origin, 1, is3D ? 3 : 2);
      parts->Join(0);
    }
  }
}

// The end of an operation whose file ended before the nodes it needs: closes the file,
// tells the user (of the read error instead, if one ended it) and waits for a key.
void TooFewNodes();
