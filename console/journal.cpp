// The session journal: every key and entry the run takes, written as a session file that
// replays the run.
#include "console/journal.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <cstring>
#include <sstream>

#include "console/console.h"

Journal* journal = nullptr;

namespace {

std::string_view Trimmed(std::string_view text) {
  while (!text.empty() && std::isspace(static_cast<unsigned char>(text.front())))
    text.remove_prefix(1);
  while (!text.empty() && std::isspace(static_cast<unsigned char>(text.back())))
    text.remove_suffix(1);
  return text;
}

std::string Lower(std::string_view text) {
  std::string lower(text);
  for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return lower;
}

std::vector<std::string> Words(std::string_view text) {
  std::istringstream in{std::string(text)};
  std::vector<std::string> words;
  for (std::string word; in >> word;) words.push_back(word);
  return words;
}

// How the answer of a question reads in a comment.
enum class Says {
  Words,    // `format` with "%" standing for the entries
  NotN,     // yes unless the answer is "n"
  OnlyY,    // yes only when the answer is "y"
  NonZero,  // yes unless the number is 0
};

struct Phrase {
  std::string_view prompt;  // as printed, without its blanks and line ends around it
  Says reading;
  std::string_view format;  // for Words; for the others the yes words
  std::string_view no;
};

// The prompts whose plain words would say less than these; every other prompt is described
// by its own words.
constexpr Phrase kPhrases[] = {
    {"Enter Scene Filename", Says::Words, "open %", ""},
    {"Enter Object Name", Says::Words, "start object %", ""},
    {"Enter Coordinate File Name", Says::Words, "%", ""},
    {"Total Rotation (0-360)", Says::Words, "% degrees", ""},
    {"Number of Segments", Says::Words, "% segments", ""},
    {"Smooth Triangles (1=yes 0-no)", Says::NonZero, "smooth", "flat"},
    {"Is Input File 3D (y/n)", Says::NotN, "3D", "2D"},
    {"Is 1st File Entry the Common Polygon Node (y/n)", Says::OnlyY, "first entry the common node",
     "common node at the centre"},
    {"Do you want to close the Polygon (y/n)", Says::OnlyY, "closed", "open"},
    {"Close Figure [last to first] (y/n)", Says::OnlyY, "closed", "open"},
};

bool IsYes(Says reading, const std::string& answer) {
  if (reading == Says::NotN) return answer != "n";
  if (reading == Says::OnlyY) return answer == "y";
  int value = 0;
  return ParseInt(answer, &value) && value != 0;
}

// "Enter Lower Left  Close (x1 y1 z1)" reads "lower left close": no "enter", nothing from
// the parenthesis on, no "coordinate", and no word the action's name already says.
std::string PlainLabel(std::string_view prompt, std::string_view action) {
  std::string text = Lower(prompt);
  size_t cut = text.find_first_of("([");
  if (cut != std::string::npos) text.resize(cut);
  std::vector<std::string> named = Words(Lower(action));
  std::string label;
  std::vector<std::string> words = Words(text);
  for (size_t i = 0; i < words.size(); ++i) {
    const std::string& word = words[i];
    if (i == 0 && word == "enter") continue;
    if (word == "coordinate") continue;
    bool inName = false;
    for (const std::string& n : named) inName = inName || (n.size() > 1 && n == word);
    if (inName) continue;
    if (!label.empty()) label += ' ';
    label += word;
  }
  return label;
}

}  // namespace

std::string DescribeAnswer(std::string_view prompt, const std::string& words,
                           std::string_view action) {
  prompt = Trimmed(prompt);
  for (const Phrase& phrase : kPhrases) {
    if (phrase.prompt != prompt) continue;
    if (phrase.reading != Says::Words)
      return std::string(IsYes(phrase.reading, words) ? phrase.format : phrase.no);
    std::string text(phrase.format);
    text.replace(text.find('%'), 1, words);
    return text;
  }
  std::string label = PlainLabel(prompt, action);
  return label.empty() ? words : label + " " + words;
}

Journal::~Journal() {
  if (fd_ >= 0) close(fd_);
}

bool Journal::Start(int fd, std::string_view header, std::string* err) {
  fd_ = fd;
  Write(std::string(header));
  if (writeErrno_ != 0) {
    *err = std::strerror(writeErrno_);
    return false;
  }
  return true;
}

bool Journal::IsFile(const std::string& path) const {
  struct stat mine {
  }, other{};
  if (fd_ < 0 || fstat(fd_, &mine) != 0 || stat(path.c_str(), &other) != 0) return false;
  return mine.st_dev == other.st_dev && mine.st_ino == other.st_ino;
}

void Journal::Reading() {
  atRead_ = true;
}

std::string Journal::KeyLine(int key) {
  if (key == '\n') return "\n";
  // "#" would begin a comment, and a key beyond one byte (or the Escape that begins one) is
  // several keys in a session file; none of them means anything at any key read, and so
  // neither does a blank.
  if (key < 0 || key > 0xff || key == '#' || key == 0x1b) return " \n";
  return std::string(1, static_cast<char>(key)) + "\n";
}

std::string Journal::EntryLine(const std::string& word) {
  // The blank keeps the line from being a comment; the read passes over it.
  if (!word.empty() && word[0] == '#') return " " + word + "\n";
  return word + "\n";
}

std::string Journal::NameLine(const std::string& name) {
  // Quotes keep a name with blanks one entry, and a name of quotes what it is.
  if (name.find_first_of(" \t") == std::string::npos && name[0] != '"') return EntryLine(name);
  return "\"" + name + "\"\n";
}

void Journal::Key(int key) {
  atRead_ = false;
  records_ += KeyLine(key);
}

void Journal::Entry(const std::string& word, bool isName) {
  atRead_ = false;
  records_ += isName ? NameLine(word) : EntryLine(word);
  if (parts_.empty() || parts_.back().prompt.empty()) return;
  std::string& words = parts_.back().words;
  if (!words.empty()) words += ' ';
  words += word;
}

void Journal::Prompt(std::string_view prompt) {
  std::string text(Trimmed(prompt));
  if (!parts_.empty() && parts_.back().prompt == text) {
    parts_.back().words.clear();  // asked again after a refused entry
    return;
  }
  parts_.push_back({text, ""});
}

void Journal::Note(std::string_view words) {
  parts_.push_back({"", std::string(words)});
}

void Journal::Question(std::string_view question) {
  question_ = question;
}

void Journal::Move(std::string_view comment) {
  Write("# " + std::string(comment) + "\n" + records_);
  Forget();
}

void Journal::BeginAction(std::string_view name) {
  action_ = name;
  parts_.clear();
}

std::string Journal::Comment() const {
  std::string text;
  for (const Part& part : parts_) {
    if (part.words.empty()) continue;  // a prompt the run ended at
    std::string said =
        part.prompt.empty() ? part.words : DescribeAnswer(part.prompt, part.words, action_);
    if (said.empty()) continue;
    if (!text.empty()) text += ", ";
    text += said;
  }
  return text;
}

void Journal::EndAction(std::string_view outcome) {
  if (action_.empty()) {  // dropped on the way
    Forget();
    return;
  }
  std::string said = Comment();
  if (!outcome.empty()) said += (said.empty() ? "" : ", ") + std::string(outcome);
  if (said.empty()) said = "nothing done";
  Write("# " + action_ + ": " + said + "\n" + records_);
  Forget();
}

void Journal::DropAction() {
  Forget();
}

void Journal::EndRun(std::string_view why) {
  if (action_.empty() && records_.empty()) return;
  std::string said = Comment();
  if (said.empty()) said = "nothing done";
  std::string name = action_.empty() ? "Menu" : action_;
  if (!question_.empty()) {
    Write("# " + name + ": " + said + " (stopped by " + std::string(why) + " at \"" + question_ +
          "\"; left out)\n");
  } else if (atRead_) {
    Write("# " + name + ": " + said + " (the run ended here)\n" + records_);
  } else {
    Write("# " + name + ": " + said + " (stopped by " + std::string(why) +
          " while it wrote; left out)\n");
  }
  Forget();
}

void Journal::Forget() {
  question_.clear();
  records_.clear();
  action_.clear();
  parts_.clear();
}

// Each write goes to the disk before the run goes on, so a crash of the machine keeps every
// action written so far.
void Journal::Write(const std::string& text) {
  if (fd_ < 0 || writeErrno_ != 0) return;
  std::string_view rest = text;
  while (!rest.empty()) {
    ssize_t n = write(fd_, rest.data(), rest.size());
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      writeErrno_ = n < 0 ? errno : ENOSPC;
      return;
    }
    rest.remove_prefix(static_cast<size_t>(n));
  }
  if (fdatasync(fd_) != 0 && errno != EINVAL && errno != EROFS) writeErrno_ = errno;
}
