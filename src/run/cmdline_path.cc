#include "run/cmdline_path.h"

namespace wmd {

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

}  // namespace wmd
