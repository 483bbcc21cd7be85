// Every "\n" as CR LF: what a DOS or Windows text stream, or a terminal,
// makes of the tool's line feeds. The tests' own copy, kept apart from the
// tool's, so that a slip in one shows against the other.
#pragma once

#include <string>
#include <string_view>

namespace line_ends {

inline std::string with_crlf(std::string_view text) {
  std::string out;
  out.reserve(text.size() + text.size() / 8);
  for (char c : text) {
    if (c == '\n') out += '\r';
    out += c;
  }
  return out;
}

}  // namespace line_ends
