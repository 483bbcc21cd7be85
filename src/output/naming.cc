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

std::unique_ptr<OutputFile> create_entry_file(Platform& sys, const ArchiveFile& archive,
                                              const std::string& name) {
  if (archive.is_same_file(name)) return nullptr;
  return sys.create_output(name);
}

}  // namespace wmd
