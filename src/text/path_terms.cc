/*
 * Scans paths from plain bytes under the caller's PathRules, the file name being cut at the last
 * separator found.
 */
#include "text/path_terms.h"

namespace wmd {

namespace {

bool is_separator(unsigned char c, PathRules rules) {
  return c == '/' || (rules.backslash_separates && c == 0x5C);
}

bool is_ascii_letter(unsigned char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

}  // namespace

std::optional<size_t> last_separator(std::string_view path, PathRules rules) {
  // Tested before the decrement, i runs from size - 1 down to 0, and an empty path skips the loop.
  for (size_t i = path.size(); i-- > 0;) {
    if (is_separator(static_cast<unsigned char>(path[i]), rules)) return i;
  }
  return std::nullopt;
}

bool has_drive_prefix(std::string_view path, PathRules rules) {
  return rules.drive_prefixes && path.size() >= 2 &&
         is_ascii_letter(static_cast<unsigned char>(path[0])) && path[1] == ':';
}

std::string_view file_name_part(std::string_view path, PathRules rules) {
  std::optional<size_t> last = last_separator(path, rules);
  // A trailing separator gives an empty name; a drive prefix alone isn't cut, so "C:A.DAT" comes
  // back whole.
  return last ? path.substr(*last + 1) : path;
}

}  // namespace wmd
