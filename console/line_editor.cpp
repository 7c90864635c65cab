// Line editing of typed entries on a terminal, with a history of the run's entries.
//
// We use libedit (BSD licence, Debian's libedit-dev) rather than writing our own editor:
// it knows how each terminal moves its cursor and redraws a line, and its key bindings
// are the ones users know from a shell. Only this file sees its types. Its keys come from
// the console's own byte queue, so a lone Escape can be told from the start of a cursor
// key (the console waits for what follows it) and a signal ends a read like end of input.
#include "console/line_editor.h"

#include <histedit.h>
#include <unistd.h>

#include <cstdio>

struct LineEditor::Impl {
  EditLine* el = nullptr;
  History* history = nullptr;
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

int ReadChar(EditLine* el, wchar_t* c) {
  LineEditor::Impl* impl = ImplOf(el);
  int byte = impl->source(impl->context);
  if (byte < 0) return -1;
  *c = static_cast<wchar_t>(byte);
  return 1;
}

unsigned char Cancel(EditLine* el, int) {
  ImplOf(el)->cancelled = true;
  return CC_EOF;
}

// Key sequences bound besides libedit's defaults, so Home, End, Delete and Ctrl-W work
// the same whatever the terminal's description says.
struct Binding {
  const char* keys;
  const char* command;
};
constexpr Binding kBindings[] = {
    {"^G", "ondrel-cancel"},       {"^W", "ed-delete-prev-word"},
    {"^U", "em-kill-line"},        {"\033[H", "ed-move-to-beg"},
    {"\033OH", "ed-move-to-beg"},  {"\033[1~", "ed-move-to-beg"},
    {"\033[7~", "ed-move-to-beg"}, {"\033[F", "ed-move-to-end"},
    {"\033OF", "ed-move-to-end"},  {"\033[4~", "ed-move-to-end"},
    {"\033[8~", "ed-move-to-end"}, {"\033[3~", "ed-delete-next-char"},
    {"\033[A", "ed-prev-history"}, {"\033OA", "ed-prev-history"},
    {"\033[B", "ed-next-history"}, {"\033OB", "ed-next-history"},
    {"\033[C", "ed-next-char"},    {"\033OC", "ed-next-char"},
    {"\033[D", "ed-prev-char"},    {"\033OD", "ed-prev-char"},
};

}  // namespace

LineEditor::LineEditor(int inFd, int outFd, ByteSource source, void* context)
    : impl_(std::make_unique<Impl>()) {
  impl_->source = source;
  impl_->context = context;
  impl_->in = fdopen(dup(inFd), "r");
  impl_->out = fdopen(dup(outFd), "w");
  impl_->el = el_init("ondrel", impl_->in, impl_->out, stderr);
  impl_->history = history_init();
  HistEvent ev;
  history(impl_->history, &ev, H_SETSIZE, 1000);
  history(impl_->history, &ev, H_SETUNIQUE, 1);
  EditLine* el = impl_->el;
  el_set(el, EL_CLIENTDATA, impl_.get());
  el_set(el, EL_EDITOR, "emacs");
  el_set(el, EL_PROMPT, Prompt);
  el_set(el, EL_HIST, history, impl_->history);
  el_set(el, EL_GETCFN, ReadChar);
  el_set(el, EL_ADDFN, "ondrel-cancel", "abandon the form", Cancel);
  for (const Binding& b : kBindings) el_set(el, EL_BIND, b.keys, b.command, nullptr);
}

LineEditor::~LineEditor() {
  el_end(impl_->el);
  history_end(impl_->history);
  std::fclose(impl_->in);
  std::fclose(impl_->out);
}

LineEditor::Result LineEditor::Read(const std::string& prompt, std::string* line) {
  impl_->prompt = prompt;
  impl_->cancelled = false;
  int count = 0;
  const char* text = el_gets(impl_->el, &count);
  std::fflush(impl_->out);
  if (impl_->cancelled) return Result::Cancelled;
  if (text == nullptr || count <= 0) return Result::Stopped;
  line->assign(text, static_cast<size_t>(count));
  if (!line->empty() && line->back() == '\n') line->pop_back();
  if (line->find_first_not_of(" \t") != std::string::npos) {
    HistEvent ev;
    history(impl_->history, &ev, H_ENTER, line->c_str());
  }
  return Result::Line;
}

void LineEditor::Resized() {
  el_resize(impl_->el);
}
