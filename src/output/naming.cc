#include "output/naming.h"

namespace wmd {

bool skip_entry(const ArchiveKind& kind, const DirectoryEntry& entry) {
  return kind.skips_empty && entry.length == 0;
}

std::string output_name(std::string_view base, uint32_t index, uint16_t entry_count,
                        const ArchiveKind& kind) {
  std::string name(base);
  if (entry_count != 1) {
    if (index < 10)
      name += "00";
    else if (index < 100)
      name += "0";
    name += std::to_string(index);
  }
  name += kind.extension;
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
