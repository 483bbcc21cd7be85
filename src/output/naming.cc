#include "output/naming.h"

namespace wmd {

bool skip_entry(const ArchiveKind& kind, const DirectoryEntry& entry) {
  return kind.skips_empty && entry.length == 0;
}

std::string output_name(std::string_view base, uint32_t index, uint16_t entry_count,
                        const ArchiveKind& kind) {
  // The number's digits, at least three, last first.
  char digits[10];
  size_t width = 0;
  if (entry_count != 1) {
    for (uint32_t n = index; n != 0 || width < 3; n /= 10) digits[width++] = static_cast<char>('0' + n % 10);
  }
  const std::string_view extension = kind.extension;
  // Made once at its full length and filled in: each append costs a DOS
  // run more than the bytes it moves.
  std::string name(base.size() + width + extension.size(), '\0');
  char* at = name.data();
  for (char c : base) *at++ = c;
  while (width > 0) *at++ = digits[--width];
  for (char c : extension) *at++ = c;
  return name;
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
