/*
 * Picks the name's form by comparing text alone, with no system call.
 */
#include "platform/long_path_form.h"

namespace wmd {

std::wstring extended_length_form(const std::wstring& full) {
  // Must come before the share test: a prefixed path also starts with two backslashes and would
  // get a second prefix.
  if (full.rfind(L"\\\\?\\", 0) == 0) return full;
  if (full.rfind(L"\\\\", 0) == 0) return L"\\\\?\\UNC\\" + full.substr(2);
  return L"\\\\?\\" + full;
}

bool needs_extended_form(const std::wstring& full) { return full.size() > kMaxPathChars; }

std::wstring system_path_form(const std::wstring& name, const std::wstring& full,
                              bool directory_kept) {
  if (name.empty() || name.rfind(L"\\\\?\\", 0) == 0) return name;
  if (needs_extended_form(full)) return extended_length_form(full);
  return directory_kept ? full : name;
}

}  // namespace wmd
