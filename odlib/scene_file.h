// The scene file stream: large buffers over a file descriptor, written out by a thread of
// their own once a mesh fills them, with the first write error kept.
#pragma once

#include <cstddef>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "odlib/keepfile.h"

// Thrown at the first write to the scene file that fails, with its reason; from then on
// nothing more is written to the file.
struct SceneWriteFailed {
  std::string reason;
};

// Writes go into a buffer that is written out when it fills and on Flush; the first write
// error is kept, so Close can tell whether the file was written whole. Text may be held back
// from a point until what goes in at that point is known.
//
// The first buffer that fills starts a writer thread: from then on full buffers are
// written by it while the next one fills, in the order they filled, and the pieces given to
// PutFormatted and Record are formatted by the workers of the run's pool (odlib/pool.h). A
// file that never fills a buffer (every scene without a large mesh) is written and formatted
// by the calling thread alone.
class SceneFile {
 public:
  SceneFile();
  ~SceneFile();
  SceneFile(const SceneFile&) = delete;
  SceneFile& operator=(const SceneFile&) = delete;

  // Creates the file, keeping an existing non-empty one as NAME~, and locks it while it is
  // open; false when it cannot be created or another run has it open. LastOpen tells which.
  bool Open(const std::string& name);
  const KeptOpen& LastOpen() const { return opened_; }
  bool IsOpen() const { return fd_ >= 0; }
  // True when `fd` is open on this same file (under whatever name).
  bool IsSameFile(int fd) const;

  void Put(std::string_view text) {
    if (recordsUsed_ != 0) PutRecords();
    into_->append(text);
    if (into_->size() >= flushAt_) PassOn();
  }
  // The buffer itself (the held text while there is a hold), for writers that format in
  // place; they call Written() after.
  std::string& Buffer() {
    if (recordsUsed_ != 0) PutRecords();
    return *into_;
  }
  void Written() {
    if (into_->size() >= flushAt_) PassOn();
  }
  // Appends a whole text formatted elsewhere, taking its memory: behind what is buffered,
  // before what comes next. `text` is left empty, with room to be filled again.
  void PutWhole(std::string& text);

  // Appends the text that `format` appends to a string: formatted at once while the file
  // has never filled a buffer, else by a worker thread while the caller goes on, several
  // such pieces side by side. Either way the text lands behind what was put before it and
  // before what comes next. `format` must touch nothing the caller may change meanwhile.
  void PutFormatted(std::function<void(std::string&)> format);

  // A statement of one fixed form given as `width` numbers, for the writers of millions
  // of them: `format` appends the text of `count` such records to `out`, with `form`
  // telling which form. The records are kept and formatted in runs, by the worker threads
  // once the file has filled a buffer; any other text put, and Flush, formats those kept
  // first, so the order stays. Returns where the record's `width` numbers go. A run holds
  // `perRun` records: short records, whose texts are short, take longer runs, so that a
  // worker's share of the handing over stays as small.
  using RecordFormat = void (*)(const void* form, const double* records, size_t count,
                                std::string& out);
  double* Record(const void* form, RecordFormat format, size_t width,
                 size_t perRun = kRecordsAtOnce) {
    if (form != recordForm_ || recordsUsed_ + width > records_.size()) {
      NewRecordRun(form, format, width, perRun);
    }
    double* record = records_.data() + recordsUsed_;
    recordsUsed_ += width;
    return record;
  }

  // A text of several MB is to come whose formatting is most of its time: the writer starts
  // now, and the workers with the first pieces, rather than once a buffer has filled.
  // Nothing while text is held.
  void ExpectLarge();

  // Holds back what is written from now on, apart from the buffer: Flush writes only what
  // came before, until EndHold. `ifLetGo` is what goes in at the held point when the hold
  // ends by itself: when more than kHoldLimit bytes are held, once the buffer and the held
  // text together fill a buffer or at Flush, and at Close. While text is held, everything is
  // formatted by the calling thread.
  void Hold(std::string_view ifLetGo);
  bool Holding() const { return holding_; }
  // Puts `text` in behind what came before the hold, then the held text, and ends the hold.
  void EndHold(std::string_view text);
  // The text held back, and what goes in at the held point if the hold ends by itself: right
  // after Flush, with the file's bytes, a copy of the file as it stands.
  std::string_view HeldText() const {
    return Holding() ? std::string_view(held_) : std::string_view();
  }
  const std::string& IfLetGo() const { return ifLetGo_; }

  // Writes everything put so far, but for held text, and waits until it is written; false
  // once any write has failed. Throws SceneWriteFailed when it is the first to learn of a
  // failed write.
  bool Flush();
  // Where the file stands, everything put so far written out, for CutBack: -1 when it cannot
  // be cut back to (not a regular file, text held, a write failed).
  long long Mark();
  // Takes back everything put since `mark`, as if it had never been put. False, the file
  // failed, when it cannot; throws SceneWriteFailed as Flush does.
  bool CutBack(long long mark);
  // A place in the file: where the text put next begins, known (else -1) once everything
  // before it is written, by the next Flush.
  using Place = std::shared_ptr<long long>;
  // The place of the text put next, for Overwrite; while text is held, none is known.
  Place PlaceHere();
  // True when the file's bytes can be written over: a regular file, not a pipe or a device.
  bool Rewritable() const { return fd_ >= 0 && regular_; }
  // Writes everything put so far, then `text` over the file's bytes from `at` on; false when
  // that cannot be done (no regular file, a failed write).
  bool Overwrite(const Place& at, std::string_view text);
  // Why the file failed to be written, or "" while it has not.
  std::string Error() const;
  // Flushes and closes; false, with the reason in `err`, if the file was not written whole.
  bool Close(std::string* err);

  // The size at which a buffer is passed on to be written.
  static constexpr size_t kFlushAt = 1 << 20;

 private:
  // Writes the buffer, or hands it to the writer thread and goes on with an empty one.
  void PassOn();
  // Flush without the throw.
  bool FlushQuietly();
  // The first write error, of this thread's writes or the writer thread's; 0 while none.
  int FirstError() const;
  // Throws SceneWriteFailed when a write has failed and no call has said so yet. A write of
  // the writer thread that fails is told by the next call that hands it text, or drains it.
  void TellNewFailure();
  // Formats the records kept, or hands them to a worker.
  void PutRecords();
  // Puts the records kept and begins a run of another form.
  void NewRecordRun(const void* form, RecordFormat format, size_t width, size_t perRun);

 public:
  // About 140 kB of triangle statements: large enough that a worker's share of the
  // handing over is small, small enough that all the runs in flight take little memory.
  static constexpr size_t kRecordsAtOnce = 1024;

 private:
  std::vector<double> records_;  // room for a run of records
  size_t recordsUsed_ = 0;
  const void* recordForm_ = nullptr;
  RecordFormat recordFormat_ = nullptr;
  size_t recordWidth_ = 0;

  static constexpr size_t kHoldLimit = 64 << 10;
  // Lets the held text go when there is more of it than kHoldLimit.
  void LimitHold();
  // Points the text put next at the held text while there is a hold, else at the buffer;
  // called whenever either changes but by the text put.
  void Aim();

  int fd_ = -1;
  bool regular_ = false;
  long long directWritten_ = 0;  // the bytes this thread wrote itself, before any writer
  int errno_ = 0;                // the first error met since Open, by this thread's own writes
  std::string buf_;
  std::string held_;  // held back behind what is in the buffer
  bool holding_ = false;
  std::string ifLetGo_;
  std::string* into_ = &buf_;  // where the text put goes
  // The size of *into_ at which the buffer is passed on: the buffer and the held text
  // together fill one.
  size_t flushAt_ = kFlushAt;
  KeptOpen opened_;
  bool failureTold_ = false;  // SceneWriteFailed has been thrown since Open
  struct Writer;
  std::unique_ptr<Writer> writer_;  // started when the first buffer fills
};
