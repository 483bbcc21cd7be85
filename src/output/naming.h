// Which entries get a file, and what each file is called.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "archive/directory.h"
#include "text/path_terms.h"

namespace wmd {

// An empty entry of a kind that skips them (WLK) gets no file, and its
// number stays unused.
bool skip_entry(const ArchiveKind& kind, const DirectoryEntry& entry);

// The base name, the index as three or more digits unless the archive has a
// single entry, and the kind's extension.
std::string output_name(std::string_view base, uint32_t index, uint16_t entry_count,
                        const ArchiveKind& kind);

// The base name in argument mode: the archive's file-name part without its
// last four bytes (taken to be the extension), or its first five bytes when
// the archive has other than one entry and the file-name part is 10 bytes or
// longer.
std::string base_name(std::string_view path, uint16_t entry_count, PathRules rules);

// The longest base name.
inline constexpr size_t kBaseNameMax = 14;

}  // namespace wmd
