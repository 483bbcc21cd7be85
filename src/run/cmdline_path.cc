#include "run/cmdline_path.h"

namespace wmd {

namespace {

bool is_separator(unsigned char c, PathRules rules) {
  return c == '/' || (rules.backslash_separates && c == 0x5C);
}

bool is_ascii_letter(unsigned char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

bool has_drive_prefix(std::string_view path, PathRules rules) {
  return rules.drive_prefixes && path.size() >= 2 &&
         is_ascii_letter(static_cast<unsigned char>(path[0])) && path[1] == ':';
}

// Index of the last separator, byte by byte: the second byte of a double-byte
// character counts like any other.
std::optional<size_t> last_separator(std::string_view path, PathRules rules) {
  for (size_t i = path.size(); i-- > 0;) {
    if (is_separator(static_cast<unsigned char>(path[i]), rules)) return i;
  }
  return std::nullopt;
}

}  // namespace

std::optional<std::string> directory_text(std::string_view path, PathRules rules) {
  std::optional<size_t> last = last_separator(path, rules);
  if (!last) return std::nullopt;
  // A root ("\" or "C:\") keeps its separator: without it the text would
  // name the current directory instead.
  bool root = *last == 0 || (*last == 2 && has_drive_prefix(path, rules));
  return std::string(path.substr(0, root ? *last + 1 : *last));
}

std::optional<unsigned char> drive_of(std::string_view path, PathRules rules) {
  if (!has_drive_prefix(path, rules)) return std::nullopt;
  unsigned char c = static_cast<unsigned char>(path[0]);
  return static_cast<unsigned char>(c >= 'a' ? c - 'a' + 'A' : c);
}

void directory_step(Platform& sys, std::string_view path) {
  PathRules rules = sys.path_rules();
  std::optional<std::string> dir = directory_text(path, rules);
  if (!dir) return;
  sys.change_directory(*dir);
  if (std::optional<unsigned char> drive = drive_of(path, rules)) sys.select_drive(*drive);
}

std::string_view file_name_part(std::string_view path, PathRules rules) {
  std::optional<size_t> last = last_separator(path, rules);
  return last ? path.substr(*last + 1) : path;
}

std::string base_name(std::string_view path, uint16_t entry_count, PathRules rules) {
  std::string_view name = file_name_part(path, rules);
  const size_t n = name.size();
  std::string_view base;
  if (entry_count != 1 && n >= 10)
    base = name.substr(0, 5);
  else if (n >= 4)
    base = name.substr(0, n - 4);
  // Shorter than its extension: nothing is left of it.
  return std::string(base.substr(0, kBaseNameMax));
}

}  // namespace wmd
