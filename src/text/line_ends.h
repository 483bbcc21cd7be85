// The line ends of a DOS text stream, which the tool has always written.
#pragma once

#include <string>
#include <string_view>

namespace wmd::text {

// Every "\n" as CR LF; a "\r" alone stays alone.
inline std::string with_crlf(std::string_view text) {
  std::string s;
  s.reserve(text.size() + 8);
  for (char c : text) {
    if (c == '\n') s += '\r';
    s += c;
  }
  return s;
}

}  // namespace wmd::text
