// Paths as byte strings: which bytes separate, where the last separator
// stands, and whether a drive letter leads. Every byte counts alone, so the
// second byte of a double-byte character that is 0x5C is a backslash too.
#pragma once

#include <cstddef>
#include <optional>
#include <string_view>

namespace wmd {

// How a system spells paths.
struct PathRules {
  // Whether the byte 0x5C separates path components (besides '/').
  bool backslash_separates;
  // Whether a letter and a colon at the start of a path name a drive.
  bool drive_prefixes;
};

// Index of the last separator, or nothing when the path holds none.
std::optional<size_t> last_separator(std::string_view path, PathRules rules);

// Whether the path begins with an ASCII letter and a colon that name a drive.
bool has_drive_prefix(std::string_view path, PathRules rules);

// The bytes after the last separator, or the whole path.
std::string_view file_name_part(std::string_view path, PathRules rules);

}  // namespace wmd
