// The lines of a coordinate file in blocks of its bytes: cutting them into whole lines, telling
// comment lines from data lines, counting them, a data line's numbers and the first number the
// renderer cannot read, with its line, and where the comment lines fall among the nodes.
//
// The bytes come two ways. From a stream they come in order: a block holds the whole lines
// read so far, and the start of a line it does not end is carried into the next block. From a
// regular file they come by offset, read at once by several threads: a chunk's lines are those
// that begin within its bytes, so that two readings cut the file alike and each thread finds
// where its own lines begin and end without the chunk before.
#pragma once

#include <sys/types.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <initializer_list>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "construct/decimal.h"
#include "odlib/mesh_writer.h"

// A line that begins with "/*"; a blank or tab before the marker makes it a data line.
inline bool IsCommentLine(std::string_view line) {
  return line.size() >= 2 && line[0] == '/' && line[1] == '*';
}
inline bool IsComment(const char* begin, const char* end) {
  return IsCommentLine({begin, static_cast<size_t>(end - begin)});
}

// Thrown when a number of a data line is one the renderers cannot read: the construction
// stops before the statement of that line.
struct CoordNumberNotFinite {
  // Beyond the range of a double; a word too long for the scene file's renderer; or, where
  // the numbers are each readable, a coordinate worked out from them that is not.
  enum class Why { NotFinite, TooLarge, Computed };
  long line = 0;     // the line of the coordinate file, from 1
  std::string text;  // the token as it stands in the line; empty for a computed coordinate
  Why why = Why::NotFinite;
};
// Throws `bad`, naming line `line`.
[[noreturn]] void ThrowAtLine(CoordNumberNotFinite bad, long line);

// From here to the next call, the numbers are checked against the bound of the scene file's
// language, and a 3D node's bottom is not (the opening of a coordinate file calls it).
void CheckNumbersForScene();
// From here to the next CheckNumbersForScene, a node of a 3D file is checked with its
// bottom, the extrusion's point at `offset` from its z, as well as with its numbers.
void CheckBottoms(double offset);
// Plain data lines (digits, signs, points and delimiters) shorter than this hold only numbers
// the renderer reads, and bottoms it reads.
size_t ReadablePlainLength();
// Whether every plain decimal (PlainDecimal's) is a number the renderer reads, and so is the
// bottom of a node of them.
bool PlainNumbersReadable();
// Throws CoordNumberNotFinite for a computed coordinate, naming `line`, unless the scene
// file's renderer reads each of `values`.
void CheckComputed(long line, std::initializer_list<double> values);

// The first `count` numbers of a data line: tokens split at blanks, commas, tabs and line
// ends, each converted from the decimal number it begins with (in double or long double
// precision); a token that does not begin with one gives 0, and so does a number the line
// does not hold.
void SplitNumbers(const char* line, double* into, int count);
void SplitNumbers(const char* line, long double* into, int count);
// The check of the `count` numbers converted from `line`, and of a 3D node's bottom where the
// bottoms are checked: false, with `bad` filled but for its line, for one the renderer cannot
// read.
bool NumbersReadable(const char* line, const double* numbers, int count, CoordNumberNotFinite* bad);
bool NumbersReadable(const char* line, const long double* numbers, int count,
                     CoordNumberNotFinite* bad);

// The two checks on the text of a data line, ended by a NUL byte, with `width` numbers (2, or
// 3 in a 3D file): NodeText converts them into `node`, NodeTextFinite only when a character
// makes it needed. False, with the token and the reason in `bad` (all but its line), for a
// number the renderer cannot read.
bool NodeText(const char* text, int width, double* node, CoordNumberNotFinite* bad);
bool NodeTextFinite(const char* text, int width, CoordNumberNotFinite* bad);

// Digits are looked at this many at once: the lines of a block have this many bytes of room
// behind them.
constexpr size_t kLineRoom = 8;

// A data line's text ends at its line end.
inline void EndText(char* end) {
  if (end[-1] == '\n') end[-1] = '\0';
}

using Coordinate = mesh2::EntryText::Coordinate;
using CoordinateRoom = char[Coordinate::kTextRoom];

// The first `width` numbers of a data line whose tokens are all plain decimals (a missing
// one is 0), into `values`, and when `texts` is given as coordinates into it, their texts in
// `room`; false for a line of any other token. Only the first `valued` numbers and, with
// texts, those from `firstValue` on are converted: the others are seen to be plain decimals,
// their values 0, and their coordinates hold their texts. The line ends at its line end or
// at a NUL: the text is read as it stands, not ended first (a byte written just before would
// hold up the reading of the eight bytes around it).
inline bool PlainNumbers(const char* line, int width, double* values, Coordinate* texts = nullptr,
                         CoordinateRoom* room = nullptr, int firstValue = 3, int valued = 3) {
  auto lineEnd = [](char c) { return c == '\0' || c == '\n'; };
  for (int i = 0; i < width; ++i) {
    values[i] = 0;
    while (IsTokenEnd(*line) && !lineEnd(*line)) ++line;
    if (lineEnd(*line)) {
      if (texts != nullptr) texts[i] = {"0", 1, 0};
      continue;
    }
    size_t length = 0;
    char* text = texts != nullptr ? room[i] : nullptr;
    const bool wanted = i < valued || i >= firstValue;
    double* value = wanted ? &values[i] : nullptr;
    if (!PlainDecimal(&line, text, &length, value)) return false;
    if (texts != nullptr) texts[i] = {room[i], length, values[i]};
  }
  return true;
}

// The node of the data line from `begin` to `end` (behind its line end, if it has one) by the
// line's whole reading: the text ended at its line end, then converted and checked.
inline bool AnyNode(char* begin, char* end, int width, double* node, CoordNumberNotFinite* bad) {
  EndText(end);
  return NodeText(begin, width, node, bad);
}

// The node of a data line, its first `kept` numbers converted (all of them where a number is
// no plain decimal): the word-at-a-time reading of plain decimals first where `plain`
// (PlainNumbersReadable) says they need no check, then the whole reading. False, `bad` filled
// but for its line, for a number the renderer cannot read.
inline bool DataLineNode(char* begin, char* end, int width, int kept, bool plain, double* node,
                         CoordNumberNotFinite* bad) {
  return (plain && PlainNumbers(begin, width, node, nullptr, nullptr, 3, kept)) ||
         AnyNode(begin, end, width, node, bad);
}

// Hands each of the lines from `begin` to `end` to `line(begin, end)`, `end` behind its line
// end if it has one; `line` returns false to stop.
template <typename Line>
void ForEachLine(char* begin, char* end, Line&& line) {
  while (begin < end) {
    char* newline = static_cast<char*>(std::memchr(begin, '\n', static_cast<size_t>(end - begin)));
    char* lineEnd = newline != nullptr ? newline + 1 : end;
    if (!line(begin, lineEnd)) break;
    begin = lineEnd;
  }
}

// Blocks of bytes that PlainDataLines tests whole, each of which must hold a line end, so that
// no line is longer than two blocks.
constexpr size_t kLongestPlainLine = 2 * 7 * 16 - 1;

// The lines from `begin` to `end` when every one is a data line of digits, signs, points,
// blanks, tabs and line ends, no longer than kLongestPlainLine; 0 for lines of any other
// kind, which are read one by one. Sixteen bytes are looked at at once.
uint32_t PlainDataLines(const char* begin, const char* end);

// What the lines of a run held, up to where the work on it stopped.
struct LineTally {
  uint64_t lines = 0, nodes = 0;
  char* stopped = nullptr;  // behind the last line worked through
  // It stopped at a number the renderer cannot read, on its last line.
  bool bad = false;
  CoordNumberNotFinite badNumber;  // the token and reason, but for its line
};

// Works through the whole lines from `begin` to `end`, at most `most` of them: each comment
// line goes to `comment(begin, end, nodesBefore)`, as it stands; of each data line, a node of
// `width` numbers, the first `kept` of them go to `node(numbers)` (with `kept` 0 the numbers
// are only checked, converted where a character makes it needed). The work stops after a line
// with a number the renderer cannot read: neither it nor the lines behind it are handed on.
// A data line may be ended at its line end; the lines have kLineRoom bytes of room behind.
template <typename Comment, typename Node>
LineTally TallyLines(char* begin, char* end, int width, int kept, Comment&& comment, Node&& node,
                     uint64_t most = UINT64_MAX) {
  LineTally t;
  t.stopped = begin;
  const bool plain = PlainNumbersReadable();
  ForEachLine(begin, end, [&](char* line, char* lineEnd) {
    if (t.lines == most) return false;
    ++t.lines;
    t.stopped = lineEnd;
    if (IsComment(line, lineEnd)) {
      comment(line, lineEnd, t.nodes);
      return true;
    }
    double numbers[3];
    bool readable = kept != 0
                        ? DataLineNode(line, lineEnd, width, kept, plain, numbers, &t.badNumber)
                        : (EndText(lineEnd), NodeTextFinite(line, width, &t.badNumber));
    if (!readable) {
      t.bad = true;
      return false;
    }
    if (kept != 0) node(static_cast<const double*>(numbers));
    ++t.nodes;
    return true;
  });
  return t;
}

// Bytes that are not cleared when they are made: the pages of a block stay untouched until a
// read fills them, so a small file pays only for the bytes it has. kLineRoom bytes behind
// them are room for the reading of the last line's numbers.
class LineBytes {
 public:
  char* data() { return bytes_.get(); }
  const char* data() const { return bytes_.get(); }
  size_t size() const { return size_; }
  char& operator[](size_t i) { return bytes_[i]; }
  // Keeps what it holds.
  void resize(size_t size);

 private:
  std::unique_ptr<char[]> bytes_;
  size_t size_ = 0;
};

// A block of a stream: the start of a line the block before did not end, then what was read
// behind it.
struct StreamBlock {
  LineBytes buf;    // one byte more than it takes, for the end of a last line
  size_t held = 0;  // the bytes that came from the block before
  size_t filled = 0;
  size_t whole = 0;  // the bytes of its whole lines

  // Reads behind what it holds until it holds a whole line or the stream ends; true at the
  // end (or a read error, whose reason goes to `error`), where the last line needs no line
  // end.
  bool Fill(std::FILE* in, int* error);
  // The line that `from` did not end, at the front of this block.
  void Carry(const StreamBlock& from);
  // The ends of `shares` runs of its whole lines of about the same size, one after the other.
  std::vector<char*> Cut(size_t shares);
};

// Where a chunk's bytes stand in the regular file whose lines begin at `start`.
struct ChunkPlace {
  int fd;
  off_t start;
  off_t at;
  size_t length;
};

// The lines that begin within a chunk, read into a buffer: from `begin` to `end`, behind the
// last one's line end or at the end of the file, with kLineRoom bytes of room behind.
struct ChunkLines {
  char* begin = nullptr;
  char* end = nullptr;
  int error = 0;  // the read error met, or 0
};

// Reads the lines that begin within chunk `c` and the rest of the last of them into `buf`.
ChunkLines ReadChunkLines(const ChunkPlace& c, std::vector<char>& buf);

// Hands each of the lines that begin within chunk `c`, read into `buf`, to `line(begin,
// end)` as ForEachLine does. The read error met, or 0.
template <typename Line>
int ForEachChunkLine(const ChunkPlace& c, std::vector<char>& buf, Line&& line) {
  const ChunkLines lines = ReadChunkLines(c, buf);
  ForEachLine(lines.begin, lines.end, line);
  return lines.error;
}
