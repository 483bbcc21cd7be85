// In argument mode the output lands beside the archive: its directory and
// drive are made current.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "platform/platform.h"
#include "text/path_terms.h"

namespace wmd {

// The text to make current, or nothing when the path holds no separator.
std::optional<std::string> directory_text(std::string_view path, PathRules rules);

// The drive the path names, upper case, or nothing without a drive prefix.
std::optional<unsigned char> drive_of(std::string_view path, PathRules rules);

// Makes the archive's directory and drive current; prints nothing and never
// fails.
void directory_step(Platform& sys, std::string_view path);

}  // namespace wmd
