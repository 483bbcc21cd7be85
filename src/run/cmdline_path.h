// In argument mode the output lands beside the archive, under a name taken
// from the archive's own.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "platform/platform.h"

namespace wmd {

// The text to make current, or nothing when the path holds no separator.
std::optional<std::string> directory_text(std::string_view path, PathRules rules);

// The drive the path names, upper case, or nothing without a drive prefix.
std::optional<unsigned char> drive_of(std::string_view path, PathRules rules);

// Makes the archive's directory and drive current; prints nothing and never
// fails.
void directory_step(Platform& sys, std::string_view path);

// The bytes after the last separator, or the whole path.
std::string_view file_name_part(std::string_view path, PathRules rules);

// The base name: the file-name part without its last four bytes (taken
// to be the extension), or its first five bytes when the archive has other
// than one entry and the file-name part is 10 bytes or longer.
std::string base_name(std::string_view path, uint16_t entry_count, PathRules rules);

// The longest base name.
inline constexpr size_t kBaseNameMax = 14;

}  // namespace wmd
