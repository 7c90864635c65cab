// A statement template cut at its "%lf" marks when the program is compiled, for the writers
// that write millions of lines: the text between the numbers is copied in whole pieces of
// one fixed width instead of being scanned for marks at every line.
#pragma once

#include <array>
#include <cstring>
#include <string>
#include <string_view>

#include "odlib/marks.h"
#include "odlib/numfmt.h"

template <size_t kValues>
class LineTemplate {
 public:
  // Does not compile unless `text` holds exactly kValues marks and no piece between them is
  // longer than kPieceRoom.
  consteval explicit LineTemplate(std::string_view text) : text_(text) {
    size_t pos = 0;
    for (size_t i = 0; i < kValues; ++i) {
      size_t mark = text.find("%lf", pos);
      pieces_[i] = Piece(text.substr(pos, mark - pos));
      pos = mark + 3;
    }
    if (text.find("%lf", pos) != std::string_view::npos) throw "more marks than values";
    pieces_[kValues] = Piece(text.substr(pos));
  }

  // Appends the template with each mark replaced by the next value as "%lf" prints it. The
  // line is built on the stack and appended in one piece.
  void Emit(std::string& out, const std::array<double, kValues>& values) const {
    Emit(out, values.data());
  }
  void Emit(std::string& out, const double* values) const {
    char text[kValues * kNumberRoom + (kValues + 1) * kPieceRoom];
    char* at = text;
    for (size_t i = 0; i < kValues && at != nullptr; ++i) {
      at = FastFixed6(pieces_[i].CopyTo(at), values[i]);
    }
    if (at != nullptr) {
      at = pieces_[kValues].CopyTo(at);
      out.append(text, static_cast<size_t>(at - text));
      return;
    }
    // A value that only printf prints: the whole line filled again, through the appending forms.
    FillMarks(out, text_, values, kValues);
  }

 private:
  static constexpr size_t kPieceRoom = 32;
  struct Piece {
    constexpr Piece() = default;
    consteval explicit Piece(std::string_view piece) : size(piece.size()) {
      if (piece.size() > kPieceRoom) throw "a piece of the template is too long";
      for (size_t i = 0; i < piece.size(); ++i) bytes[i] = piece[i];
    }
    // Copies all kPieceRoom bytes, a fixed-width move, and returns the end of the piece.
    char* CopyTo(char* at) const {
      std::memcpy(at, bytes.data(), kPieceRoom);
      return at + size;
    }
    std::array<char, kPieceRoom> bytes{};
    size_t size = 0;
  };
  std::string_view text_;
  std::array<Piece, kValues + 1> pieces_{};
};

// The texts of `count` records of kValues numbers each, filled into the template `form`.
template <size_t kValues>
void FormatRecords(const void* form, const double* records, size_t count, std::string& out) {
  const auto* line = static_cast<const LineTemplate<kValues>*>(form);
  for (size_t i = 0; i < count; ++i) line->Emit(out, records + i * kValues);
}
