#include "run/console_input.h"

namespace wmd {

namespace {
// The C locale's white space; bytes of double-byte characters never are.
bool is_space(int c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

// The text a word leaves in a C buffer: everything before its first NUL.
std::string as_text(std::string word) {
  const size_t nul = word.find('\0');
  if (nul != std::string::npos) word.resize(nul);
  return word;
}
}  // namespace

std::string read_word(Console& con, size_t width) {
  std::string word;
  int c = con.read_byte();
  while (is_space(c)) c = con.read_byte();
  while (c >= 0 && !is_space(c) && word.size() < width) {
    word.push_back(static_cast<char>(c));
    if (word.size() == width) return as_text(std::move(word));
    c = con.read_byte();
  }
  con.unread_byte(c);
  return as_text(std::move(word));
}

}  // namespace wmd
