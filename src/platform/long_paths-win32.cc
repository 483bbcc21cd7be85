/*
 * Resolves a name to its full path, putting the kept directory before a relative one, and lets
 * system_path_form choose what the file functions get. A successful keep_directory sets current_,
 * which changes how later relative names resolve.
 */
#include "platform/long_paths-win32.h"

#define WIN32_LEAN_AND_MEAN
#include <windows.h>

#include "platform/long_path_form.h"

namespace wmd {

namespace {

bool is_separator(wchar_t c) { return c == L'\\' || c == L'/'; }

// Names that say where they start: a drive ("C:..."), the root ("\..."), a
// share ("\\server\...").
bool is_anchored(const std::wstring& name) {
  return (name.size() >= 2 && name[1] == L':') || (!name.empty() && is_separator(name[0]));
}

}  // namespace

std::wstring LongPaths::full_path(const std::wstring& name) const {
  const std::wstring from =
      current_.empty() || is_anchored(name) ? name : current_ + L"\\" + name;
  const DWORD size = GetFullPathNameW(from.c_str(), 0, nullptr, nullptr);
  if (size == 0) return from;
  std::wstring full(size, L'\0');
  const DWORD got = GetFullPathNameW(from.c_str(), size, full.data(), nullptr);
  // The first call counts the terminating NUL, a successful second does not: for "C:\a" size is 5
  // and got is 4. So got >= size means the path outgrew the buffer between the calls.
  if (got == 0 || got >= size) return from;
  full.resize(got);
  return full;
}

std::wstring LongPaths::system_form(const std::wstring& name) const {
  return system_path_form(name, full_path(name), !current_.empty());
}

bool LongPaths::keep_directory(const std::wstring& dir) {
  const std::wstring full = full_path(dir);
  if (!needs_extended_form(full)) return false;
  const DWORD attributes = GetFileAttributesW(extended_length_form(full).c_str());
  if (attributes == INVALID_FILE_ATTRIBUTES || !(attributes & FILE_ATTRIBUTE_DIRECTORY))
    return false;
  current_ = full;
  return true;
}

}  // namespace wmd
