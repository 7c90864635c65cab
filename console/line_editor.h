// Line editing of typed entries on a terminal, with a history of the run's entries.
#pragma once

#include <memory>
#include <string>

// Edits one typed line at a time on a terminal: cursor keys, Ctrl-Left and Ctrl-Right (and
// Alt-b, Alt-f) by words, Home and End, Delete and Backspace, Ctrl-U and Ctrl-W, and Up and
// Down through the lines entered before. The
// editor takes its keys from `ByteSource`, so the console keeps the one queue of typed
// bytes and sees signals while a line is edited.
class LineEditor {
 public:
  // Returns the next typed byte, or -1 when the line read must stop (the input ended or
  // a signal arrived); the console then tells why. A lone Escape comes as kCancelByte.
  using ByteSource = int (*)(void* context);
  static constexpr int kCancelByte = 0x07;  // Ctrl-G
  // Returned instead of a byte when the editor is to draw its line again (the program has
  // been stopped and continued), before it asks again.
  static constexpr int kRedrawByte = -2;

  LineEditor(int inFd, int outFd, ByteSource source, void* context);
  ~LineEditor();
  LineEditor(const LineEditor&) = delete;
  LineEditor& operator=(const LineEditor&) = delete;

  enum class Result { Line, Cancelled, Stopped };
  // Shows `prompt` (the part of the screen line the entry follows) and reads one line
  // into `line`, without its line end. A non-empty line joins the history. A read that
  // stopped leaves in `line` what was typed of it, as it stands on the screen.
  Result Read(const std::string& prompt, std::string* line);
  // Takes the terminal's new size into account.
  void Resized();
  // The bytes to give the editor for the key of an escape sequence, given without its Escape:
  // the one sequence bound to what the key does here, or "" for a key that does nothing.
  // Every cursor key with modifiers, function key and Alt key is one of them: none is taken
  // as the bytes it is made of, nor reaches a binding of the editor's own.
  static std::string KeyOfSequence(const std::string& sequence);

  struct Impl;  // libedit's state, known only to line_editor.cpp

 private:
  std::unique_ptr<Impl> impl_;
};
