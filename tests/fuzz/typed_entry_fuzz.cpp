// Fuzzes the typed entries: the whole-word number conversions, and keys, words and numbers
// read from a script, checked against a plain model of the script reading rules.
#include <fcntl.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cctype>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "console/console.h"

namespace {

void Require(bool condition, const char* what) {
  if (condition) return;
  fprintf(stderr, "broken: %s\n", what);
  abort();
}

bool SameNumber(long double a, long double b) {
  return (std::isnan(a) && std::isnan(b)) || (a == b && std::signbit(a) == std::signbit(b));
}

// The three conversions take the same words, and agree on what they take.
void CheckConversions(const std::string& word) {
  double d = 0;
  long double ld = 0;
  int i = 0;
  bool isDouble = ParseDouble(word, &d);
  bool isLong = ParseLongDouble(word, &ld);
  bool isInt = ParseInt(word, &i);
  Require(isDouble == isLong, "double and long double take the same words");
  Require(!isInt || isDouble, "every integer is a number");
  Require(!isInt || d == i, "an integer converts to the same double");
  if (word.find('\0') != std::string::npos) Require(!isDouble, "a NUL byte ends no number");
}

bool IsBlank(int c) {
  return c == ' ' || c == '\t' || c == '\r';
}

// The script reading rules written out plainly over the whole input at once.
class ScriptModel {
 public:
  explicit ScriptModel(std::string text) : text_(std::move(text)) {}

  // -1 at the end of input.
  int Key() {
    SkipComments();
    if (at_ >= text_.size()) return -1;
    int c = Take();
    if (c != '\n') SkipBlankRest();
    return c;
  }
  // False at the end of input.
  bool Word(std::string* word) {
    SkipComments();
    while (at_ < text_.size() && std::isspace(static_cast<unsigned char>(text_[at_]))) {
      Take();
      SkipComments();
    }
    if (at_ >= text_.size()) return false;
    word->clear();
    while (at_ < text_.size() && !std::isspace(static_cast<unsigned char>(text_[at_])))
      word->push_back(static_cast<char>(Take()));
    SkipBlankRest();
    return true;
  }
  // A name: one word, or from a leading double quote to the last one on its line.
  bool Name(std::string* name) {
    if (!Word(name)) return false;
    if ((*name)[0] != '"') return true;
    size_t closing = std::string::npos;
    for (size_t pos = at_; last_ != '\n' && pos < text_.size() && text_[pos] != '\n'; ++pos) {
      if (text_[pos] == '"') closing = pos;
    }
    if (closing != std::string::npos) {
      *name = name->substr(1) + text_.substr(at_, closing - at_);
      while (at_ <= closing) Take();
      SkipBlankRest();
    } else if (name->size() > 2 && name->back() == '"') {
      *name = name->substr(1, name->size() - 2);
    }
    return true;
  }
  void DropLine() {
    while (last_ != '\n' && at_ < text_.size()) Take();
  }

 private:
  int Take() {
    last_ = static_cast<unsigned char>(text_[at_++]);
    return last_;
  }
  // Whole lines that begin with "#", where a read starts at the beginning of a line.
  void SkipComments() {
    while (last_ == '\n' && at_ < text_.size() && text_[at_] == '#') {
      while (at_ < text_.size() && Take() != '\n') {
      }
    }
  }
  void SkipBlankRest() {
    size_t end = at_;
    while (end < text_.size() && IsBlank(text_[end])) ++end;
    if (end == text_.size() || text_[end] == '\n') {
      while (at_ < end) Take();
      if (at_ < text_.size()) Take();
    }
  }
  std::string text_;
  size_t at_ = 0;
  int last_ = '\n';
};

// AskDoubles as the model sees it: every word parsed, a refused word drops its line and
// the prompt starts again; false at the end of input.
template <typename T, typename Parse>
bool ModelNumbers(ScriptModel& model, size_t count, Parse parse, std::vector<T>* values) {
  for (;;) {
    values->clear();
    std::string word;
    for (size_t i = 0; i < count; ++i) {
      if (!model.Word(&word)) return false;
      T v{};
      if (!parse(word, &v) || !IsFiniteNumber(v)) break;
      values->push_back(v);
    }
    if (values->size() == count) return true;
    model.DropLine();
  }
}

int ScriptFd(const uint8_t* data, size_t size) {
  int fd = memfd_create("script", 0);
  Require(fd >= 0, "memfd_create");
  for (size_t done = 0; done < size;) {
    ssize_t n = write(fd, data + done, size - done);
    Require(n > 0, "write script");
    done += static_cast<size_t>(n);
  }
  lseek(fd, 0, SEEK_SET);
  return fd;
}

enum Op { kKey, kChoice, kWord, kDoubles, kLongDouble, kInt, kDropLine, kName, kOpCount };

// Runs one read on the console and the same on the model; false when input has ended.
bool RunOp(int op, ScriptModel& model) {
  switch (op) {
    case kKey:
    case kChoice: {
      int want = model.Key();
      int got;
      try {
        got = op == kKey ? GetKey() : GetChoice();
      } catch (const InputEnded&) {
        Require(want < 0, "a key at the end of input ends the run");
        return false;
      }
      Require(want >= 0, "a key past the end of input");
      if (op == kChoice && want >= 'a' && want <= 'z') want -= 32;
      Require(got == want, "the key is the next byte");
      return true;
    }
    case kWord: {
      std::string want;
      bool has = model.Word(&want);
      try {
        std::string got = con->Word();
        Require(has && got == want, "the word is the next run of non-blanks");
        for (char c : got) Require(!std::isspace(static_cast<unsigned char>(c)), "blank in word");
        CheckConversions(got);
      } catch (const InputEnded&) {
        Require(!has, "a word at the end of input ends the run");
        return false;
      }
      return true;
    }
    case kDoubles: {
      std::vector<double> want;
      bool has = ModelNumbers<double>(model, 3, ParseDouble, &want);
      double got[3] = {1, 2, 3};
      try {
        AskDoubles("P ", {&got[0], &got[1], &got[2]});
      } catch (const InputEnded&) {
        Require(!has, "numbers at the end of input end the run");
        Require(got[0] == 1 && got[1] == 2 && got[2] == 3, "nothing stored from a broken entry");
        return false;
      }
      Require(has, "numbers past the end of input");
      for (int i = 0; i < 3; ++i) Require(SameNumber(got[i], want[i]), "the typed doubles");
      return true;
    }
    case kLongDouble: {
      std::vector<long double> want;
      bool has = ModelNumbers<long double>(model, 1, ParseLongDouble, &want);
      long double got = 0;
      try {
        AskLongDouble("A ", &got);
      } catch (const InputEnded&) {
        Require(!has, "a long double at the end of input ends the run");
        return false;
      }
      Require(has && SameNumber(got, want[0]), "the typed long double");
      return true;
    }
    case kInt: {
      std::vector<int> want;
      bool has = ModelNumbers<int>(model, 1, ParseInt, &want);
      int got = 0;
      try {
        AskInt("N ", &got);
      } catch (const InputEnded&) {
        Require(!has, "an integer at the end of input ends the run");
        return false;
      }
      Require(has && got == want[0], "the typed integer");
      return true;
    }
    case kName: {
      std::string want;
      bool has = model.Name(&want);
      try {
        std::string got = con->Line();
        Require(has && got == want, "the name is the next word, or what its quotes hold");
      } catch (const InputEnded&) {
        Require(!has, "a name at the end of input ends the run");
        return false;
      }
      return true;
    }
    default:
      model.DropLine();
      con->DropLine();
      return true;
  }
}

}  // namespace

// The first byte tells how many of the next bytes are the reads to make (repeated in turn);
// the rest is the script.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  CheckConversions(std::string(reinterpret_cast<const char*>(data), size));
  if (size == 0) return 0;
  size_t opCount = std::min<size_t>(data[0] % 16 + 1, size - 1);
  std::vector<int> ops;
  for (size_t i = 0; i < opCount; ++i) ops.push_back(data[1 + i] % kOpCount);
  if (ops.empty()) ops.push_back(kWord);
  const uint8_t* script = data + 1 + opCount;
  size_t scriptSize = size - 1 - opCount;

  static int screen = open("/dev/null", O_WRONLY);
  int fd = ScriptFd(script, scriptSize);
  {
    Console console(fd, screen);
    con = &console;
    ScriptModel model(std::string(reinterpret_cast<const char*>(script), scriptSize));
    // Every read but DropLine takes at least one byte, so the input must end in time.
    size_t reads = 0;
    for (size_t i = 0;; ++i) {
      int op = ops[i % ops.size()];
      if (!RunOp(op, model)) break;
      if (op != kDropLine) ++reads;
      Require(reads <= scriptSize + 1, "reads go on without taking input");
      if (i > 4 * (scriptSize + 16)) break;  // only DropLine left to run
    }
    con = nullptr;
  }
  close(fd);
  return 0;
}
