// The header and directory of an archive, written from its kind's
// description: a new one from nothing, or records changed in a copy of an
// existing one, every byte the description doesn't name left as it was.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "archive/directory.h"
#include "archive/kinds.h"

namespace wmd {

// The bytes before the first entry's data: the header and every record.
// entry_count is at most the kind's capacity, so this fits any size_t.
constexpr size_t directory_end(const ArchiveLayout& layout, uint32_t entry_count) {
  return layout.record_offset(entry_count);
}

// A new archive's header and records: the layout's marks, the count and
// each record's fields; every spare byte 0. Nothing where the count field
// or a record can't hold its value.
std::optional<std::vector<uint8_t>> new_directory(const ArchiveKind& kind,
                                                  const ArchiveLayout& layout,
                                                  std::span<const DirectoryEntry> entries);

// Writes record index's fields into bytes, a copy of the archive's first
// bytes, leaving its spare bytes as they are. A record reaching past the end
// of bytes is written as far as bytes go. False, writing nothing, where a
// field can't hold its value.
bool set_record(std::span<uint8_t> bytes, const ArchiveKind& kind, const ArchiveLayout& layout,
                uint32_t index, const DirectoryEntry& entry);

// An archive whose count of 0 the layout reads as 1 because of the byte at
// its single-entry mark keeps that meaning when record 0 changes the byte:
// the count field then says 1 itself.
void keep_single_entry(std::span<uint8_t> bytes, const ArchiveLayout& layout,
                       uint32_t entry_count);

}  // namespace wmd
