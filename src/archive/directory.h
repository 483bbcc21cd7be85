// The entry count and the entry directory of an archive, read into a table
// of fixed capacity as its kind and layout describe them.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

#include "archive/kinds.h"
#include "archive/reader.h"

namespace wmd {

// One record, its fields in the order the archives store them; a field the
// kind's records don't have reads as 0. Plain values without initialisers,
// so that a table made for overwriting costs nothing to make (clearing its
// 16 KiB is a millisecond of a DOS run).
struct DirectoryEntry {
  uint32_t type;  // WLK: the sample-format code; DAT: read, and used nowhere
  uint32_t start;
  uint32_t length;
  uint32_t sample_rate;  // WLK only
};

// Made with new Directory, without parentheses, which leaves the table as
// it is: read_directory sets every field of the records it counts, and
// nothing reads past them.
struct Directory {
  uint16_t entry_count = 0;
  std::array<DirectoryEntry, kMostEntries> entries;
};

// Fills dir.entry_count and records 0 to entry_count - 1. Fails when the
// count doesn't fit the kind's table or the archive ends inside the count
// or inside a field that is read.
bool read_directory(ArchiveReader& archive, const ArchiveKind& kind, const ArchiveLayout& layout,
                    Directory& dir);

}  // namespace wmd
