// A regular coordinate file read in chunks by several threads at once, for a mesh2 block.
#include "construct/node_chunks.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <condition_variable>
#include <cstdio>
#include <cstring>
#include <map>
#include <mutex>
#include <string>
#include <string_view>
#include <system_error>
#include <utility>

#include "console/console.h"
#include "construct/line_blocks.h"
#include "odlib/numfmt.h"
#include "odlib/odlib.h"
#include "odlib/pool.h"

int NodePoints::Of(const double* numbers, double* into) const {
  double z = is3D ? numbers[2] : plane;
  into[0] = numbers[0];
  into[1] = numbers[1];
  into[2] = z;
  if (!twoPoints) return 1;
  into[3] = numbers[0];
  into[4] = numbers[1];
  into[5] = belowRelative ? z + below : below;
  return 2;
}

void TakeReach(const NodePoints& points, const SceneExtent& reach) {
  if (!reach.any) return;
  for (const double* corner : {reach.lo, reach.hi}) {
    double made[6];
    int count = points.Of(corner, made);
    for (int i = 0; i < count; ++i) pf->Extent.Take(made[3 * i], made[3 * i + 1], made[3 * i + 2]);
  }
}

struct NodeChunks::SharedFd {
  explicit SharedFd(int descriptor) : fd(descriptor) {}
  ~SharedFd() { close(fd); }
  SharedFd(const SharedFd&) = delete;
  SharedFd& operator=(const SharedFd&) = delete;
  int fd;
};

struct NodeChunks::Problems {
  std::mutex mutex;
  bool bad = false;
  CoordNumberNotFinite first{};  // the first number the renderer cannot read
  int readError = 0;

  void Bad(long at, const CoordNumberNotFinite& number) {
    std::lock_guard<std::mutex> lock(mutex);
    if (bad && first.line <= at) return;
    bad = true;
    first = number;
    first.line = at;
  }
  void ReadFailed(int error) {
    std::lock_guard<std::mutex> lock(mutex);
    if (readError == 0) readError = error;
  }
};

namespace {

// The comment text a chunk's counting keeps for the caller; a chunk of more is read once more
// by the caller for its comments, so that the chunks counted ahead take little memory.
constexpr size_t kCommentsKept = 4096;

// What the counting reading found in a chunk.
struct Found {
  LineTally tally;           // its lines and nodes, and the bad number that ended them
  std::string comments;      // its comment lines, one after the other
  bool commentsCut = false;  // it holds more than kCommentsKept of them
  int readError = 0;
};

// Counts and checks a chunk; with `numbers`, the first `kept` of each node's `width` numbers
// go there.
void CountChunk(const ChunkPlace& c, int width, std::vector<double>* numbers,
                std::vector<char>& buf, Found& f, int kept) {
  f.comments.clear();
  f.commentsCut = false;
  const ChunkLines lines = ReadChunkLines(c, buf);
  f.readError = lines.error;
  if (numbers == nullptr && lines.begin != lines.end && kLongestPlainLine < ReadablePlainLength()) {
    // The usual chunk is counted by its line ends alone: its lines are too short to hold a
    // number the renderer cannot read.
    f.tally = {};
    f.tally.lines = f.tally.nodes = PlainDataLines(lines.begin, lines.end);
    if (f.tally.lines != 0) return;
  }
  f.tally = TallyLines(
      lines.begin, lines.end, width, numbers != nullptr ? kept : 0,
      [&f](const char* begin, const char* end, uint64_t) {
        if (f.comments.size() + static_cast<size_t>(end - begin) > kCommentsKept) {
          f.commentsCut = true;
        } else if (!f.commentsCut) {
          f.comments.append(begin, end);
        }
      },
      [numbers, kept](const double* node) { numbers->insert(numbers->end(), node, node + kept); });
}

// The comment lines of a chunk's first `lines` lines, one after the other.
std::string ChunkComments(const ChunkPlace& c, uint64_t lines) {
  std::vector<char> buf;
  std::string comments;
  uint64_t seen = 0;
  ForEachChunkLine(c, buf, [&](char* begin, char* end) {
    if (IsComment(begin, end)) comments.append(begin, end);
    return ++seen < lines;
  });
  return comments;
}

// The sums of the nodes' numbers in the file's order, from the numbers that the counting of
// each chunk hands over, on whichever thread and in whatever order. The thread that hands
// over the chunk next in the file's order adds it, and the chunks handed over before it that
// follow it: so no thread waits for another, the numbers are added where they were just read,
// and only chunks counted out of turn are kept, no more than the counting runs ahead. The
// adding stops after the chunk the counting stops at.
class OrderedSums {
 public:
  explicit OrderedSums(int width) : width_(static_cast<size_t>(width)) {}

  // The numbers of the nodes of chunk `chunk`, `width` of them a node; `last` when the
  // counting stops at it.
  void Hand(size_t chunk, std::vector<double> numbers, bool last) {
    std::unique_lock<std::mutex> lock(mutex_);
    waiting_.emplace(chunk, Handed{std::move(numbers), last});
    if (adding_) return;  // the adding thread finds it
    adding_ = true;
    for (auto next = waiting_.find(added_); !stopped_ && next != waiting_.end();
         next = waiting_.find(added_)) {
      Handed them = std::move(next->second);
      waiting_.erase(next);
      lock.unlock();
      Add(them.numbers);
      lock.lock();
      ++added_;
      stopped_ = them.last;
      them.numbers.clear();
      spare_.push_back(std::move(them.numbers));
    }
    adding_ = false;
    done_.notify_all();
  }

  // An empty vector for a chunk's numbers, with the room of one added before.
  std::vector<double> Room() {
    std::lock_guard<std::mutex> lock(mutex_);
    if (spare_.empty()) return {};
    std::vector<double> room = std::move(spare_.back());
    spare_.pop_back();
    return room;
  }

  // The sums of the first `chunks` chunks, once they have been added.
  NodeSums Of(size_t chunks) {
    std::unique_lock<std::mutex> lock(mutex_);
    done_.wait(lock, [&] { return added_ >= chunks && !adding_; });
    return sums_;
  }

 private:
  struct Handed {
    std::vector<double> numbers;
    bool last;
  };
  void Add(const std::vector<double>& numbers) {
    for (size_t i = 0; i + width_ <= numbers.size(); i += width_) {
      sums_.x += numbers[i];
      sums_.y += numbers[i + 1];
      if (width_ == 3) sums_.z += numbers[i + 2];
    }
    if (!SceneExtent::everyPoint) return;
    for (size_t i = 0; i + width_ <= numbers.size(); i += width_) {
      sums_.reach.Take(numbers[i], numbers[i + 1], width_ == 3 ? numbers[i + 2] : 0);
    }
  }

  const size_t width_;
  std::mutex mutex_;
  std::condition_variable done_;
  std::map<size_t, Handed> waiting_;        // chunks handed over out of turn
  std::vector<std::vector<double>> spare_;  // the room of chunks added
  size_t added_ = 0;                        // the chunks added
  bool adding_ = false;                     // a thread adds chunks
  bool stopped_ = false;                    // the chunk the counting stops at is added
  NodeSums sums_;                           // of the chunks added
};

// Workers that count the chunks of a file, each taking the next chunk not yet taken, at most
// `window` chunks ahead of the caller, who takes what each found in the chunks' order. The
// caller hands out no chunk and sends the workers on only once for several chunks taken:
// sending one costs about as much as counting a chunk.
class CountingCrew {
 public:
  using Work = std::function<void(size_t chunk, std::vector<char>& buf, Found& found)>;

  // `workers` of the pool's workers count the chunks from `first` on. Throws
  // std::system_error when the pool has no worker to be had.
  CountingCrew(int workers, size_t first, size_t chunks, size_t window, Work work)
      : chunks_(chunks), slots_(window), work_(std::move(work)), next_(first), taken_(first) {
    std::lock_guard<std::mutex> lock(mutex_);
    Send(workers);
  }
  // Waits for the workers still counting.
  ~CountingCrew() {
    std::unique_lock<std::mutex> lock(mutex_);
    quit_ = true;
    ended_.wait(lock, [this] { return serving_ == 0; });
  }
  CountingCrew(const CountingCrew&) = delete;
  CountingCrew& operator=(const CountingCrew&) = delete;

  // What chunk `chunk` found, once it is counted. The chunks before it must have been taken;
  // what it found is kept until the next one is taken.
  Found& Take(size_t chunk) {
    Slot& slot = slots_[chunk % slots_.size()];
    std::unique_lock<std::mutex> lock(mutex_);
    taken_ = chunk;
    if (taken_ >= wakeAt_) {
      wakeAt_ = kNone;
      Send(std::exchange(parked_, 0));
    }
    // Until it is counted, the caller counts the next chunk not yet taken itself.
    while (slot.counted != chunk + 1) {
      if (CountNext(lock, callerBuf_)) continue;
      waitingFor_ = chunk;
      done_.wait(lock, [&] { return slot.counted == chunk + 1; });
      waitingFor_ = kNone;
    }
    return slot.found;
  }

 private:
  static constexpr size_t kNone = static_cast<size_t>(-1);
  struct Slot {
    size_t counted = 0;  // the chunk whose findings it holds, plus one
    Found found;
  };

  // Queues `count` workers' counting; the lock is held. Once one has run, the pool keeps a
  // worker, so only the first can throw.
  void Send(int count) {
    for (int i = 0; i < count; ++i) {
      pool_.Run([this] { Serve(); });
      ++serving_;
    }
  }

  // Counts the next chunk not yet taken, unless the crew ends, every chunk is taken or the
  // window is full; the lock is held, and let go while counting.
  bool CountNext(std::unique_lock<std::mutex>& lock, std::vector<char>& buf) {
    if (quit_ || next_ >= chunks_ || next_ >= taken_ + slots_.size()) return false;
    const size_t chunk = next_++;
    Slot& slot = slots_[chunk % slots_.size()];
    lock.unlock();
    work_(chunk, buf, slot.found);
    lock.lock();
    slot.counted = chunk + 1;
    if (waitingFor_ == chunk) done_.notify_one();
    return true;
  }

  // Counts the chunks not yet taken until they are all counted, or the window is full: then
  // the worker goes back to the pool, sent again once half the window is free.
  void Serve() {
    std::unique_lock<std::mutex> lock(mutex_);
    // A buffer of the crew's, so that its memory goes with the crew.
    std::vector<char> buf;
    if (!spareBufs_.empty()) {
      buf = std::move(spareBufs_.back());
      spareBufs_.pop_back();
    }
    while (CountNext(lock, buf)) {
    }
    if (!quit_ && next_ < chunks_) {
      wakeAt_ = std::min(wakeAt_, next_ - slots_.size() / 2 + 1);
      ++parked_;
    }
    spareBufs_.push_back(std::move(buf));
    if (--serving_ == 0 && quit_) ended_.notify_one();
  }

  const size_t chunks_;
  std::vector<Slot> slots_;
  Work work_;
  std::mutex mutex_;
  std::condition_variable done_, ended_;
  std::vector<std::vector<char>> spareBufs_;  // of the workers gone back
  std::vector<char> callerBuf_;
  size_t next_ = 0;            // the next chunk to count
  size_t taken_ = 0;           // the chunk the caller takes or took last
  size_t wakeAt_ = kNone;      // the chunk whose taking gives the parked workers room
  size_t waitingFor_ = kNone;  // the chunk the caller waits for
  int serving_ = 0;            // workers queued or counting
  int parked_ = 0;             // workers gone back for want of room
  bool quit_ = false;
  WorkerPool pool_;
};

// The chunks the calling thread counts alone: even with their numbers converted, they take
// less time than starting the threads.
constexpr size_t kChunksAlone = 16;

// How far the counting threads may run ahead of the caller when they keep no numbers: what a
// chunk's counting found is then a few bytes.
constexpr size_t kChunksAhead = 256;

// The points of data lines whose numbers are all plain decimals, given as their texts: the
// numbers of the usual coordinate file are neither converted nor formatted.
class PlainPoints {
 public:
  // With `values`, the values of x and y are worked out too, for Of's `values`.
  explicit PlainPoints(const NodePoints& points, bool values = false)
      : points_(points),
        // Only a bottom point below a node's own z takes a value: every other coordinate is
        // written as the file has it.
        firstValue_(points.is3D && points.twoPoints && points.belowRelative ? 2 : 3),
        valued_(values ? 2 : 0),
        plane_(Coordinate::Compact(points.plane, planeText_)),
        below_(Coordinate::Compact(points.below, belowText_)) {}
  PlainPoints(const PlainPoints&) = delete;  // its coordinates point into it
  PlainPoints& operator=(const PlainPoints&) = delete;

  // The points of the node of the data line `line` into `into` (room for 6), how many; 0 when
  // a number of it is no plain decimal. The texts stay valid until the next call. The
  // node's numbers into `values` (room for 3), those worked out.
  int Of(const char* line, Coordinate* into, double* values) {
    values[0] = values[1] = values[2] = 0;
    if (!PlainNumbers(line, points_.is3D ? 3 : 2, values, into, room_, firstValue_, valued_)) {
      return 0;
    }
    if (!points_.is3D) into[2] = plane_;
    if (!points_.twoPoints) return 1;
    into[3] = into[0];
    into[4] = into[1];
    double z = points_.is3D ? values[2] : points_.plane;
    into[5] = points_.belowRelative ? Coordinate{nullptr, 0, z + points_.below} : below_;
    return 2;
  }

 private:
  NodePoints points_;
  int firstValue_;  // the first of a line's numbers whose value is wanted
  int valued_;      // and those before it whose values are wanted
  char planeText_[kNumberRoom], belowText_[kNumberRoom];
  Coordinate plane_, below_;
  CoordinateRoom room_[3];
};

// The x and y of the nodes of a chunk's points, but the first `unparted`, handed on to its
// part in `slot` a few hundred at a time; nothing without `parts`. A node's numbers are
// converted into their place in the piece (its z behind them, overwritten by the next node):
// read back from anywhere else just after they were stored one by one, they would hold up the
// thread.
class PartPieces {
 public:
  PartPieces(NodeRunParts* parts, size_t slot, size_t unparted)
      : parts_(parts), slot_(slot), unparted_(unparted) {}
  // Where the next node's numbers go: room for 3.
  double* Place() { return parts_ != nullptr ? piece_ + 2 * inPiece_ : scratch_; }
  // The node whose numbers are in Place is one of the chunk's.
  void Keep() {
    if (parts_ == nullptr || seen_++ < unparted_ || ++inPiece_ < kPiece) return;
    HandOn();
  }
  void KeepCopy(const double* node) {
    Place()[0] = node[0];
    Place()[1] = node[1];
    Keep();
  }
  // After the chunk's last node.
  void Finish() {
    if (parts_ != nullptr && inPiece_ != 0) HandOn();
  }

 private:
  static constexpr size_t kPiece = 256;
  void HandOn() {
    parts_->Part(slot_, piece_, inPiece_, 2);
    inPiece_ = 0;
  }
  NodeRunParts* parts_;
  size_t slot_, unparted_;
  size_t inPiece_ = 0, seen_ = 0;
  double piece_[2 * kPiece + 1], scratch_[3];
};

// The first `n` points of the nodes of a chunk into `sink`; a node whose number is not finite, and
// the nodes the chunk no longer holds, give origins. With `parts`, the part of those nodes but the
// first `unparted` made in `slot`, x and y of each.
void PointsOfChunk(const ChunkPlace& c, long lineBase, const NodePoints& points,
                   NodeChunks::Problems& problems, mesh2::PointSink& sink, long n,
                   NodeRunParts* parts = nullptr, size_t slot = 0, size_t unparted = 0) {
  thread_local std::vector<char> buf;
  PlainPoints plain(points, parts != nullptr);
  const int width = points.is3D ? 3 : 2;
  PartPieces pieces(parts, slot, unparted);
  long made = 0;
  long lines = 0;
  int error = ForEachChunkLine(c, buf, [&](char* begin, char* end) {
    ++lines;
    if (IsComment(begin, end)) return true;
    Coordinate coordinates[6];
    int count = plain.Of(begin, coordinates, pieces.Place());
    if (count != 0) {
      pieces.Keep();
      for (int j = 0; j < count && made < n; ++j, ++made) sink.Point(coordinates + 3 * j);
      return made < n;
    }
    double node[3], made3[6];
    CoordNumberNotFinite bad{};
    if (AnyNode(begin, end, width, node, &bad)) {
      count = points.Of(node, made3);
    } else {
      // Told once the block is written; the node's points are origins.
      problems.Bad(lineBase + lines, bad);
      count = points.PerNode();
      std::fill(made3, made3 + 3 * count, 0.0);
    }
    pieces.KeepCopy(made3);
    for (int j = 0; j < count && made < n; ++j, ++made) sink.Point(made3 + 3 * j);
    return made < n;
  });
  if (error != 0) problems.ReadFailed(error);
  const double origin[3] = {0, 0, 0};
  for (; made < n; ++made) {
    if (made % points.PerNode() == 0) pieces.KeepCopy(origin);
    sink.Point(origin);
  }
  pieces.Finish();
}

}  // namespace

NodeChunks::NodeChunks(size_t chunk)
    : chunk_(std::max<size_t>(chunk, 1)), problems_(std::make_shared<Problems>()) {
  std::FILE* in = pf->in.get();
  if (in == nullptr) return;
  int fd = fileno(in);
  struct stat info {};
  if (fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) return;
  off_t at = ftello(in);
  if (at < 0) return;
  int own = fcntl(fd, F_DUPFD_CLOEXEC, 0);
  if (own < 0) return;
  fd_ = std::make_shared<SharedFd>(own);
  start_ = at;
  size_ = info.st_size;
  firstLine_ = LinesRead();
}

// The counting reading of NodeChunks::Count: its chunks counted, by the pool's workers where
// the file is large, and taken in the file's order.
class NodeChunks::CountingReading {
 public:
  CountingReading(NodeChunks& chunks, bool is3D, Comments comments, bool sum, NodeRunParts* parts)
      : c_(chunks),
        width_(is3D ? 3 : 2),
        comments_(comments),
        sum_(sum),
        convert_(sum || parts != nullptr),
        parts_(parts),
        chunks_(c_.size_ > c_.start_
                    ? (static_cast<size_t>(c_.size_ - c_.start_) + c_.chunk_ - 1) / c_.chunk_
                    : 0),
        lineBase_(c_.firstLine_),
        ordered_(width_) {
    c_.width_ = width_;
    c_.nodes_.clear();
    c_.lines_.clear();
    if (parts_ != nullptr) parts_->Begin(chunks_);
  }

  NodeSums Run() {
    size_t first = 0;
    if (!CountUntilReady(&first)) return Counted();
    std::unique_ptr<CountingCrew> crew = Crew(first);
    if (!crew) {
      std::vector<char> buf;
      Found f;
      for (size_t i = first; i < chunks_; ++i) {
        Count(i, buf, f);
        if (!TakeJoined(i, f)) break;
      }
      return Counted();
    }
    for (size_t i = first; i < chunks_; ++i) {
      if (!TakeJoined(i, crew->Take(i))) break;
    }
    return Counted();
  }

 private:
  ChunkPlace Place(size_t i) const {
    return ChunkPlace{c_.fd_->fd, c_.start_, c_.start_ + static_cast<off_t>(i * c_.chunk_),
                      c_.chunk_};
  }

  // What a chunk found, in the file's order; false once the reading is to stop.
  bool Take(size_t chunk, const Found& f) {
    const LineTally& t = f.tally;
    CheckInterrupt(t.lines);
    if (comments_ != Comments::Skip) {
      CopyComments(f.commentsCut ? ChunkComments(Place(chunk), t.lines) : f.comments, comments_);
    }
    sums_.count += static_cast<long long>(t.nodes);
    c_.nodes_.push_back(static_cast<uint32_t>(t.nodes));
    c_.lines_.push_back(static_cast<uint32_t>(t.lines));
    c_.nodeCount_ = sums_.count;
    lineBase_ += static_cast<long>(t.lines);
    // The bad number is on the chunk's last line.
    if (t.bad) ThrowAtLine(t.badNumber, lineBase_);
    if (f.readError == 0) return true;
    KeepReadError(f.readError);
    return false;
  }

  // Counts chunk `i`, on any thread. With sums, each chunk's numbers are added where they are
  // read, in the file's order.
  void Count(size_t i, std::vector<char>& buf, Found& f) {
    if (!convert_) {
      CountChunk(Place(i), width_, nullptr, buf, f, 0);
      return;
    }
    if (!sum_) {
      // The numbers are wanted only by the parts, made here: each thread's own room, and
      // only those the parts look at.
      thread_local std::vector<double> numbers;
      numbers.clear();
      const int wanted = parts_->Wanted(width_);
      CountChunk(Place(i), width_, &numbers, buf, f, wanted);
      parts_->Part(i, numbers.data(), numbers.size() / static_cast<size_t>(wanted), wanted);
      return;
    }
    std::vector<double> numbers = ordered_.Room();
    try {
      CountChunk(Place(i), width_, &numbers, buf, f, width_);
    } catch (...) {
      ordered_.Hand(i, {}, true);  // the counting stops here
      throw;
    }
    if (parts_ != nullptr) {
      parts_->Part(i, numbers.data(), numbers.size() / static_cast<size_t>(width_), width_);
    }
    ordered_.Hand(i, std::move(numbers), f.tally.bad || f.readError != 0);
  }

  // A chunk taken, and its part joined.
  bool TakeJoined(size_t i, const Found& f) {
    bool more = Take(i, f);
    if (parts_ != nullptr) parts_->Join(i);
    return more;
  }

  // The chunks before the parts are ready, counted here one after the other; `first` is
  // moved behind them. False when the reading stopped among them.
  bool CountUntilReady(size_t* first) {
    if (parts_ == nullptr) return true;
    std::vector<char> buf;
    Found f;
    for (; *first < chunks_ && !parts_->Ready(); ++*first) {
      Count(*first, buf, f);
      if (!TakeJoined(*first, f)) return false;
    }
    return true;
  }

  // The workers for the chunks from `first` on; none for a small file, or when no thread is
  // to be had and this one counts alone.
  std::unique_ptr<CountingCrew> Crew(size_t first) {
    if (chunks_ - first < kChunksAlone) return nullptr;
    // No more workers than chunks: a small file sends few.
    const int workers = static_cast<int>(std::min(WorkerPool::Workers(), chunks_ - first));
    // The numbers of the chunks counted out of turn are kept until they are added; what the
    // rest found is a few bytes.
    const size_t window = sum_ ? 3 * static_cast<size_t>(workers) : kChunksAhead;
    try {
      return std::make_unique<CountingCrew>(
          workers, first, chunks_, window,
          [this](size_t i, std::vector<char>& buf, Found& f) { Count(i, buf, f); });
    } catch (const std::system_error&) {
      return nullptr;
    }
  }

  // What the counting found of the chunks taken, in the file's order.
  NodeSums Counted() {
    if (sum_) {
      NodeSums added = ordered_.Of(c_.nodes_.size());
      sums_.x = added.x;
      sums_.y = added.y;
      sums_.z = added.z;
      sums_.reach = added.reach;
    }
    sums_.lastLine = lineBase_;
    return sums_;
  }

  NodeChunks& c_;
  const int width_;
  const Comments comments_;
  const bool sum_;
  const bool convert_;  // the numbers are converted, for the sums and for the parts
  NodeRunParts* const parts_;
  const size_t chunks_;
  long lineBase_;
  NodeSums sums_;
  OrderedSums ordered_;
};

NodeSums NodeChunks::Count(bool is3D, Comments comments, bool sum, NodeRunParts* parts) {
  CountingReading reading(*this, is3D, comments, sum, parts);
  return reading.Run();
}

long long NodeChunks::Prime(NodeRunParts& parts) {
  parts.Begin(nodes_.size());
  // A few nodes make the parts ready, as a rule: a chunk is read a few kB at a time.
  constexpr size_t kPrimeRead = 4096;
  std::vector<char> buf;
  const bool plain = PlainNumbersReadable();
  long long fed = 0;
  for (size_t i = 0; i < nodes_.size() && !parts.Ready(); ++i) {
    const off_t at = start_ + static_cast<off_t>(i * chunk_);
    for (size_t from = 0; from < chunk_ && !parts.Ready(); from += kPrimeRead) {
      const size_t length = std::min(kPrimeRead, chunk_ - from);
      ChunkPlace c{fd_->fd, start_, at + static_cast<off_t>(from), length};
      ForEachChunkLine(c, buf, [&](char* begin, char* end) {
        if (IsComment(begin, end)) return true;
        double node[3] = {0, 0, 0};
        CoordNumberNotFinite bad{};
        // A number that is not finite (the file changed since it was counted) gives an
        // origin, as in the points.
        if (!DataLineNode(begin, end, width_, width_, plain, node, &bad)) {
          node[0] = node[1] = node[2] = 0;
        }
        parts.Part(i, node, 1, width_);
        parts.Join(i);
        ++fed;
        return !parts.Ready();
      });
    }
  }
  return fed;
}

void NodeChunks::TellPoints(mesh2::BlockPoints& runs, const NodePoints& points,
                            const std::shared_ptr<NodeRunParts>& parts, long long primed) const {
  long lineBase = firstLine_;
  long long nodeBase = 0;  // the nodes before the chunk
  for (size_t i = 0; i < nodes_.size(); ++i) {
    CheckInterrupt(lines_[i]);
    if (nodes_[i] != 0) {
      ChunkPlace c{fd_->fd, start_, start_ + static_cast<off_t>(i * chunk_), chunk_};
      const long long unparted = std::max(0LL, primed - nodeBase);
      std::shared_ptr<NodeRunParts> part = unparted < nodes_[i] ? parts : nullptr;
      runs.Run(static_cast<long>(nodes_[i]) * points.PerNode(),
               [c, fd = fd_, lineBase, points, problems = problems_, part, i, unparted](
                   mesh2::PointSink& sink, long n) {
                 PointsOfChunk(c, lineBase, points, *problems, sink, n, part.get(), i,
                               static_cast<size_t>(unparted));
               });
    }
    lineBase += static_cast<long>(lines_[i]);
    nodeBase += nodes_[i];
  }
}

void NodeChunks::TellProblems() const {
  pf->out.Flush();  // every chunk read
  std::lock_guard<std::mutex> lock(problems_->mutex);
  if (problems_->readError != 0) KeepReadError(problems_->readError);
  if (problems_->bad) throw problems_->first;
}

bool NodeChunks::WriteBlock(const NodeMesh& mesh, const MeshPoint* leading,
                            std::shared_ptr<NodeRunParts> parts, long long primed) {
  if (nodeCount_ < mesh.fewestNodes) return false;
  const MeshCounts counts = mesh.counts(static_cast<long>(nodeCount_));
  if (counts.faces == 0) return true;
  WriteFlatBlock(counts, leading, mesh.faces,
                 [&](mesh2::BlockPoints& runs) { TellPoints(runs, mesh.points, parts, primed); });
  TellProblems();  // every chunk's points made
  if (parts != nullptr) {
    for (size_t i = 0; i < nodes_.size(); ++i) parts->Join(i);
  }
  return true;
}
