// The "\\?\" form in which Windows takes a path beyond MAX_PATH: a drive
// path gets the prefix before it, a share's path ("\\server\share\...")
// becomes "\\?\UNC\server\share\...". Plain text, so that every system's
// tests can check it.
#pragma once

#include <string>

namespace wmd {

// The longest full path Windows takes in the ordinary form, its NUL aside.
inline constexpr size_t kMaxPathChars = 259;

// full: a full path (as GetFullPathNameW gives it).
std::wstring extended_length_form(const std::wstring& full);

}  // namespace wmd
