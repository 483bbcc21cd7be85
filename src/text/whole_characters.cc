#include "text/whole_characters.h"

namespace wmd {

namespace {

bool is_cp932_lead(unsigned char c) { return (c >= 0x81 && c <= 0x9F) || (c >= 0xE0 && c <= 0xFC); }

bool is_cp932_trail(unsigned char c) { return c >= 0x40 && c <= 0xFC && c != 0x7F; }

bool is_continuation(unsigned char c) { return (c & 0xC0) == 0x80; }

// How many bytes a sequence starting with c has; 1 for ASCII and for bytes
// that start none (those are left for the decoder to judge).
size_t utf8_length(unsigned char c) {
  if (c >= 0xC2 && c <= 0xDF) return 2;
  if (c >= 0xE0 && c <= 0xEF) return 3;
  if (c >= 0xF0 && c <= 0xF4) return 4;
  return 1;
}

}  // namespace

std::string whole_cp932(std::string_view bytes) {
  std::string s;
  s.reserve(bytes.size());
  for (size_t i = 0; i < bytes.size(); ++i) {
    const unsigned char c = static_cast<unsigned char>(bytes[i]);
    if (!is_cp932_lead(c)) {
      s += bytes[i];
      continue;
    }
    if (i + 1 < bytes.size() && is_cp932_trail(static_cast<unsigned char>(bytes[i + 1]))) {
      s += bytes[i];
      s += bytes[++i];
    }
  }
  return s;
}

std::string whole_utf8(std::string_view bytes) {
  std::string s;
  s.reserve(bytes.size());
  for (size_t i = 0; i < bytes.size();) {
    const size_t want = utf8_length(static_cast<unsigned char>(bytes[i]));
    size_t have = 1;
    while (have < want && i + have < bytes.size() &&
           is_continuation(static_cast<unsigned char>(bytes[i + have])))
      ++have;
    if (have == want) s.append(bytes.substr(i, have));
    i += have;
  }
  return s;
}

}  // namespace wmd
