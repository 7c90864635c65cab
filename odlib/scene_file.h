// The scene file stream: one large buffer over a file descriptor, with its errors kept.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "app/keepfile.h"

// Thrown at the first write to the scene file that fails, with its reason; from then on
// nothing more is written to the file.
struct SceneWriteFailed {
  std::string reason;
};

// Writes go into a buffer that is written out when it fills and on Flush; the first write
// error is kept, so Close can tell whether the file was written whole. Text may be held back
// from a point until what goes in at that point is known.
class SceneFile {
 public:
  SceneFile() = default;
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
    buf_.append(text);
    if (buf_.size() >= kFlushAt) Flush();
  }
  // The buffer itself, for writers that format in place; they call Written() after.
  std::string& Buffer() { return buf_; }
  void Written() {
    if (buf_.size() >= kFlushAt) Flush();
  }

  // Holds back what is written from now on: Flush writes only what came before, until
  // EndHold. `ifLetGo` is what goes in at the held point when the hold ends by itself: when
  // more than kHoldLimit bytes are held, and at Close.
  void Hold(std::string_view ifLetGo);
  bool Holding() const { return hold_ != kNoHold; }
  // Puts `text` in at the held point and lets the held text go.
  void EndHold(std::string_view text);

  // Writes the buffer out, but for held text; false once any write has failed. Throws
  // SceneWriteFailed when this is the write that failed first.
  bool Flush();
  // Why the file failed to be written, or "" while it has not.
  std::string Error() const;
  // Flushes and closes; false, with the reason in `err`, if the file was not written whole.
  bool Close(std::string* err);

 private:
  bool WriteOut();

  static constexpr size_t kFlushAt = 1 << 20;
  static constexpr size_t kHoldLimit = 64 << 10;
  static constexpr size_t kNoHold = static_cast<size_t>(-1);
  bool WriteOut(std::string_view text);
  int fd_ = -1;
  int errno_ = 0;  // the first error met since Open
  std::string buf_;
  size_t hold_ = kNoHold;  // where the held text begins in the buffer
  std::string ifLetGo_;
  KeptOpen opened_;
};
