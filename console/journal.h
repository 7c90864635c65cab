// The session journal: every key and entry the run takes, written as a session file that
// replays the run.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "console/console.h"

// Keys and entries wait with the action that took them and reach the file when it ends,
// behind one comment line that says what the action did; so the file always holds whole
// actions, and an action that is abandoned leaves nothing.
class Journal : public InputWatcher {
 public:
  Journal() = default;
  ~Journal();
  Journal(const Journal&) = delete;
  Journal& operator=(const Journal&) = delete;

  // Takes `fd`, a file opened for writing from its start, and writes `header` (comment
  // lines) to it; false, with the reason in `err`, when that write fails.
  bool Start(int fd, std::string_view header, std::string* err);

  // What the console takes, as it takes it.
  void Reading() override;  // a key or entry read begins
  void Key(int key) override;
  // `isName`: a whole-line name, which may hold blanks.
  void Entry(const std::string& word, bool isName = false) override;
  // The prompt the next entries answer; asked again right after itself, it starts over.
  void Prompt(std::string_view prompt) override;
  // A choice made in an action that its comment should name, such as the axis of a form.
  void Note(std::string_view words);
  // The action waits at `question`, whose answer is not journalled (a session file is not
  // asked it); empty once it is answered. A run that ends there leaves the action out.
  void Question(std::string_view question);

  // A menu key that only moves between menus, written at once behind `comment`.
  void Move(std::string_view comment);
  // The action a menu key starts: its key is the last thing taken.
  void BeginAction(std::string_view name);
  // Writes the action, its comment ending with `outcome` (what it changed, or empty).
  void EndAction(std::string_view outcome);
  // Forgets the action under way: nothing of it reaches the file, and its EndAction
  // writes nothing.
  void DropAction();
  // At the end of the run: an action cut off at a read is written, as replaying it stops at
  // the same point; one cut off while it wrote, or at its question, is left out, named in a
  // comment with `why`.
  void EndRun(std::string_view why);

  // 0, or the error of the first write that failed (no later write is tried).
  int WriteError() const { return writeErrno_; }
  // True when `path` leads to the journal's own file.
  bool IsFile(const std::string& path) const;

  // The line that replays a key, or an entry, in a session file.
  static std::string KeyLine(int key);
  static std::string EntryLine(const std::string& word);
  static std::string NameLine(const std::string& name);

 private:
  // One part of an action's comment: an answered prompt, or a note (no prompt).
  struct Part {
    std::string prompt;
    std::string words;
  };
  std::string Comment() const;
  void Write(const std::string& text);
  void Forget();

  int fd_ = -1;
  std::string records_;  // lines taken since the last write
  std::string action_;   // the action under way, or empty
  std::vector<Part> parts_;
  bool atRead_ = false;   // a read has begun and not yet returned
  std::string question_;  // the unjournalled question the action waits at, or empty
  int writeErrno_ = 0;
};

// The journal of the run, or null when none was asked for; set by `main` (and by tests).
extern Journal* journal;

// The words of a prompt's answer in an action's comment: `prompt` as printed, `words` the
// entries it took, `action` the action's name (its words are not repeated).
std::string DescribeAnswer(std::string_view prompt, const std::string& words,
                           std::string_view action);
