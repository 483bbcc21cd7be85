// The "\\?\" form in which Windows takes a path beyond MAX_PATH, and when a
// path needs it: a drive path gets the prefix before it, a share's path
// ("\\server\share\...") becomes "\\?\UNC\server\share\...". Plain text, so
// that every system's tests can check it.
#pragma once

#include <string>

namespace wmd {

// The longest full path Windows takes in the ordinary form, its NUL aside.
inline constexpr size_t kMaxPathChars = 259;

// full: a full path (as GetFullPathNameW gives it).
std::wstring extended_length_form(const std::wstring& full);

// Whether Windows takes a full path only in the "\\?\" form.
bool needs_extended_form(const std::wstring& full);

// The name to hand the file functions for name, whose full path is full:
// name itself while full fits in MAX_PATH and Windows holds the current
// directory; full when the platform keeps the current directory itself
// (directory_kept), as Windows would take name from another one; the
// "\\?\" form of full beyond MAX_PATH. A name already in that form, or
// empty, is handed on as it is.
std::wstring system_path_form(const std::wstring& name, const std::wstring& full,
                              bool directory_kept);

}  // namespace wmd
