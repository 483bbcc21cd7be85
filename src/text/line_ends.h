// The line ends of a DOS text stream, which the tool has always written:
// every "\n" as CR LF, a "\r" alone left alone.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace wmd::text {

// Hands text to put(bytes, n) with its line ends so, in pieces of at most
// Piece bytes, through a buffer on the stack.
template <size_t Piece, class Put>
void put_with_crlf(std::string_view text, Put put) {
  static_assert(Piece >= 2, "a piece must hold a CR LF");
  // A text with no line end that fits a piece goes out as it is, uncopied.
  if (text.size() <= Piece && text.find('\n') == std::string_view::npos) {
    if (!text.empty()) put(text.data(), text.size());
    return;
  }
  char piece[Piece];
  size_t n = 0;
  for (char c : text) {
    if (n + 2 > Piece) {
      put(piece, n);
      n = 0;
    }
    if (c == '\n') piece[n++] = '\r';
    piece[n++] = c;
  }
  if (n > 0) put(piece, n);
}

inline std::string with_crlf(std::string_view text) {
  std::string s;
  s.reserve(text.size() + 8);
  put_with_crlf<256>(text, [&s](const char* bytes, size_t n) { s.append(bytes, n); });
  return s;
}

}  // namespace wmd::text
