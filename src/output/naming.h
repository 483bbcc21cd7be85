// Which entries get a file, what each file is called, and creating it.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "archive/directory.h"
#include "platform/platform.h"

namespace wmd {

// An empty entry of a kind that skips them (WLK) gets no file, and its
// number stays unused.
bool skip_entry(const ArchiveKind& kind, const DirectoryEntry& entry);

// The base name, the index as three or more digits unless the archive has a
// single entry, and the kind's extension.
std::string output_name(std::string_view base, uint32_t index, uint16_t entry_count,
                        const ArchiveKind& kind);

// Creates the file, emptying one of the same name; null when it can't be
// created, or when the name leads back to the archive itself, which must
// never be emptied.
std::unique_ptr<OutputFile> create_entry_file(Platform& sys, const ArchiveFile& archive,
                                              const std::string& name);

}  // namespace wmd
