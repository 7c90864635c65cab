// Line editing of typed entries on a terminal, with a history of the run's entries.
//
// We use libedit (BSD licence, Debian's libedit-dev) rather than writing our own editor:
// it knows how each terminal moves its cursor and redraws a line, and its key bindings
// are the ones users know from a shell. Only this file sees its types. Its keys come from
// the console's own byte queue, so a lone Escape can be told from the start of a cursor
// key (the console waits for what follows it) and a signal ends a read like end of input.
// The line is edited as characters: UTF-8 is decoded here and encoded again, whatever the
// locale, and a byte that is not UTF-8 is carried through unchanged.
#include "console/line_editor.h"

#include <histedit.h>
#include <langinfo.h>
#include <unistd.h>

#include <clocale>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

struct LineEditor::Impl {
  EditLine* el = nullptr;
  HistoryW* history = nullptr;
  int pending = -1;   // a byte read ahead while decoding, not yet given to the editor
  bool utf8 = false;  // the terminal's characters are UTF-8, and the editor can draw them
  FILE* in = nullptr;
  FILE* out = nullptr;
  ByteSource source = nullptr;
  void* context = nullptr;
  std::string prompt;
  bool cancelled = false;
};

namespace {

LineEditor::Impl* ImplOf(EditLine* el) {
  void* data = nullptr;
  el_get(el, EL_CLIENTDATA, &data);
  return static_cast<LineEditor::Impl*>(data);
}

char* Prompt(EditLine* el) {
  return ImplOf(el)->prompt.data();
}

// A byte that is not part of a UTF-8 character is kept as a code that no character has.
constexpr wchar_t kRawByte = 0xDC00;

int NextByte(EditLine* el, LineEditor::Impl* impl) {
  if (impl->pending >= 0) {
    int byte = impl->pending;
    impl->pending = -1;
    return byte;
  }
  for (;;) {
    int byte = impl->source(impl->context);
    if (byte != LineEditor::kRedrawByte) return byte;
    el_set(el, EL_REFRESH);
  }
}

int ReadChar(EditLine* el, wchar_t* c) {
  LineEditor::Impl* impl = ImplOf(el);
  int byte = NextByte(el, impl);
  if (byte < 0) return -1;
  int more = byte >= 0xF0 && byte <= 0xF4 ? 3 : byte >= 0xE0 ? 2 : byte >= 0xC2 ? 1 : 0;
  if (byte < 0x80 || more == 0 || byte > 0xF4 || !impl->utf8) {
    *c = byte < 0x80 ? static_cast<wchar_t>(byte) : kRawByte + byte;
    return 1;
  }
  wchar_t code = byte & (0x3F >> more);
  for (int i = 0; i < more; ++i) {
    int next = NextByte(el, impl);
    if (next < 0) return -1;
    if ((next & 0xC0) != 0x80) {
      impl->pending = next;  // the lead byte stands alone; the next one is read afresh
      *c = kRawByte + byte;
      return 1;
    }
    code = (code << 6) | (next & 0x3F);
  }
  *c = code;
  return 1;
}

void AppendUtf8(std::string* text, wchar_t c) {
  auto code = static_cast<unsigned long>(c);
  if (code < 0x80) {
    text->push_back(static_cast<char>(code));
  } else if (code >= kRawByte + 0x80 && code <= kRawByte + 0xFF) {
    text->push_back(static_cast<char>(code - kRawByte));
  } else if (code < 0x800) {
    text->push_back(static_cast<char>(0xC0 | (code >> 6)));
    text->push_back(static_cast<char>(0x80 | (code & 0x3F)));
  } else if (code < 0x10000) {
    text->push_back(static_cast<char>(0xE0 | (code >> 12)));
    text->push_back(static_cast<char>(0x80 | ((code >> 6) & 0x3F)));
    text->push_back(static_cast<char>(0x80 | (code & 0x3F)));
  } else {
    text->push_back(static_cast<char>(0xF0 | (code >> 18)));
    text->push_back(static_cast<char>(0x80 | ((code >> 12) & 0x3F)));
    text->push_back(static_cast<char>(0x80 | ((code >> 6) & 0x3F)));
    text->push_back(static_cast<char>(0x80 | (code & 0x3F)));
  }
}

unsigned char Cancel(EditLine* el, int) {
  ImplOf(el)->cancelled = true;
  return CC_EOF;
}

// The sequences the console gives for the keys that do something: whatever a terminal sends
// for a key, the editor is given one of these, bound below.
constexpr const char* kUp = "\033[A";
constexpr const char* kDown = "\033[B";
constexpr const char* kRight = "\033[C";
constexpr const char* kLeft = "\033[D";
constexpr const char* kHome = "\033[H";
constexpr const char* kEnd = "\033[F";
constexpr const char* kDelete = "\033[3~";
constexpr const char* kWordLeft = "\033b";
constexpr const char* kWordRight = "\033f";

// Keys bound besides libedit's defaults, so that they work the same whatever the terminal's
// description says.
struct Binding {
  const char* keys;
  const char* command;
};
constexpr Binding kBindings[] = {
    {"^G", "ondrel-cancel"},   {"^W", "ed-delete-prev-word"}, {"^U", "em-kill-line"},
    {kHome, "ed-move-to-beg"}, {kEnd, "ed-move-to-end"},      {kDelete, "ed-delete-next-char"},
    {kUp, "ed-prev-history"},  {kDown, "ed-next-history"},    {kRight, "ed-next-char"},
    {kLeft, "ed-prev-char"},   {kWordLeft, "ed-prev-word"},   {kWordRight, "em-next-word"},
};

// xterm's modifier parameter of a key: 1 plain, 2 Shift, 3 Alt, 5 Ctrl, ...
constexpr int kPlain = 1, kCtrl = 5;

// The key of a cursor key's final letter (A to D, H, F) with its modifier.
const char* CursorKey(char final, int modifier) {
  switch (final) {
    case 'H':
      return kHome;
    case 'F':
      return kEnd;
    case 'A':
      return modifier == kPlain ? kUp : "";
    case 'B':
      return modifier == kPlain ? kDown : "";
    case 'C':
      return modifier == kPlain ? kRight : modifier == kCtrl ? kWordRight : "";
    case 'D':
      return modifier == kPlain ? kLeft : modifier == kCtrl ? kWordLeft : "";
    default:
      return "";
  }
}

// The key of a "~" sequence's number (rxvt ends the same keys with "^" for Ctrl and "$" for
// Shift), whatever its modifier.
const char* TildeKey(int number) {
  switch (number) {
    case 1:
    case 7:
      return kHome;
    case 4:
    case 8:
      return kEnd;
    case 3:
      return kDelete;
    default:
      return "";
  }
}

// The numbers of a CSI sequence's parameters, "1;5" as {1, 5}; empty ones as 0.
std::vector<int> Parameters(const std::string& text) {
  std::vector<int> numbers(1, 0);
  for (char c : text) {
    if (c == ';') {
      numbers.push_back(0);
    } else if (c >= '0' && c <= '9' && numbers.back() < 10000) {
      numbers.back() = numbers.back() * 10 + (c - '0');
    } else {
      return {};  // a private or intermediate byte: a key of no meaning here
    }
  }
  return numbers;
}

}  // namespace

LineEditor::LineEditor(int inFd, int outFd, ByteSource source, void* context)
    : impl_(std::make_unique<Impl>()) {
  impl_->source = source;
  impl_->context = context;
  // The terminal's character set, so the editor draws the characters it is given.
  std::setlocale(LC_CTYPE, "");
  impl_->utf8 = std::strcmp(nl_langinfo(CODESET), "UTF-8") == 0;
  impl_->in = fdopen(dup(inFd), "r");
  impl_->out = fdopen(dup(outFd), "w");
  impl_->el = el_init("ondrel", impl_->in, impl_->out, stderr);
  impl_->history = history_winit();
  HistEventW ev;
  history_w(impl_->history, &ev, H_SETSIZE, 1000);
  history_w(impl_->history, &ev, H_SETUNIQUE, 1);
  EditLine* el = impl_->el;
  el_set(el, EL_CLIENTDATA, impl_.get());
  el_set(el, EL_EDITOR, "emacs");
  el_set(el, EL_PROMPT, Prompt);
  el_wset(el, EL_HIST, history_w, impl_->history);
  el_set(el, EL_GETCFN, ReadChar);
  // Between lines libedit gives the terminal its line mode back, echo and all, so a key
  // typed then would be taken or echoed by the terminal; the console reads every key
  // itself, in a mode without either, and wants it kept between lines too.
  el_set(el, EL_SETTY, "-x", "-icanon", "-echo", nullptr);
  // Given as wide strings, which libedit keeps as they are; it copies narrow ones and
  // never frees the copies.
  el_wset(el, EL_ADDFN, L"ondrel-cancel", L"abandon the form", Cancel);
  for (const Binding& b : kBindings) el_set(el, EL_BIND, b.keys, b.command, nullptr);
}

LineEditor::~LineEditor() {
  el_end(impl_->el);
  history_wend(impl_->history);
  std::fclose(impl_->in);
  std::fclose(impl_->out);
}

LineEditor::Result LineEditor::Read(const std::string& prompt, std::string* line) {
  impl_->prompt = prompt;
  impl_->cancelled = false;
  impl_->pending = -1;
  int count = 0;
  const wchar_t* text = el_wgets(impl_->el, &count);
  std::fflush(impl_->out);
  if (impl_->cancelled) return Result::Cancelled;
  line->clear();
  if (text == nullptr || count <= 0) {
    const LineInfoW* shown = el_wline(impl_->el);
    if (shown != nullptr && shown->lastchar > shown->buffer) {
      for (const wchar_t* c = shown->buffer; c < shown->lastchar; ++c) AppendUtf8(line, *c);
    }
    return Result::Stopped;
  }
  std::wstring wide(text, static_cast<size_t>(count));
  if (!wide.empty() && wide.back() == L'\n') wide.pop_back();
  for (wchar_t c : wide) AppendUtf8(line, c);
  if (wide.find_first_not_of(L" \t") != std::wstring::npos) {
    HistEventW ev;
    history_w(impl_->history, &ev, H_ENTER, wide.c_str());
  }
  return Result::Line;
}

std::string LineEditor::KeyOfSequence(const std::string& sequence) {
  if (sequence == "b" || sequence == "f") return sequence == "b" ? kWordLeft : kWordRight;
  if (sequence.size() < 2) return "";
  const char final = sequence.back();
  if (sequence == "Oc" || sequence == "Od") return final == 'c' ? kWordRight : kWordLeft;  // rxvt
  // SS3 and CSI alike: the cursor keys, Home and End with their modifiers, and the "~" keys.
  if ((sequence[0] != '[' && sequence[0] != 'O') || sequence[1] == '[') return "";
  std::vector<int> numbers = Parameters(sequence.substr(1, sequence.size() - 2));
  if (numbers.empty()) return "";
  if (final == '~' || final == '^' || final == '$') return TildeKey(numbers[0]);
  // The modifier is the second number ("1;5D"), or the only one in older forms ("5D").
  int modifier = numbers.size() > 1 ? numbers[1] : numbers[0];
  if (numbers.size() > 2 || modifier == 0) modifier = numbers.size() > 2 ? -1 : kPlain;
  return CursorKey(final, modifier);
}

void LineEditor::Resized() {
  el_resize(impl_->el);
}
