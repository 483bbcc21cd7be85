#include "archive/directory.h"

#include <iterator>

namespace wmd {

namespace {

// A field of width 0, which the records don't have, reads as 0.
bool read_field(ArchiveReader& archive, uint64_t base, Field field, uint32_t* value) {
  archive.seek(base + field.offset);
  return archive.read_le(field.width, value);
}

bool read_count(ArchiveReader& archive, const ArchiveLayout& layout, uint32_t* count) {
  if (!read_field(archive, 0, layout.count, count)) return false;
  const Mark& single = layout.single_entry;
  // Meeting the end there is no fault: the count simply stays 0.
  if (*count == 0 && single.present() && archive.holds(single.offset, single.bytes)) *count = 1;
  return true;
}

// A record's fields and where each goes in its entry.
constexpr Field RecordFields::*kFields[] = {&RecordFields::type, &RecordFields::start,
                                            &RecordFields::length, &RecordFields::sample_rate};
constexpr uint32_t DirectoryEntry::*kValues[] = {&DirectoryEntry::type, &DirectoryEntry::start,
                                                 &DirectoryEntry::length,
                                                 &DirectoryEntry::sample_rate};

// How far into a record its fields reach.
uint8_t fields_extent(const RecordFields& f) {
  uint8_t extent = 0;
  for (Field RecordFields::*field : kFields) {
    const uint8_t end = static_cast<uint8_t>((f.*field).offset + (f.*field).width);
    if (end > extent) extent = end;
  }
  return extent;
}

}  // namespace

bool read_directory(ArchiveReader& archive, const ArchiveKind& kind, const ArchiveLayout& layout,
                    Directory& dir) {
  static_assert(kWlk.capacity <= kMostEntries && kMlk.capacity <= kMostEntries &&
                kDat.capacity <= kMostEntries);
  uint32_t count = 0;
  if (!read_count(archive, layout, &count) || count > kind.capacity) return false;
  dir.entry_count = static_cast<uint16_t>(count);
  // Spare bytes, the tails of signed and extended records among them, are
  // skipped, never required.
  const RecordFields& f = kind.fields;
  const uint8_t extent = fields_extent(f);
  for (uint32_t index = 0; index < count; ++index) {
    DirectoryEntry& e = dir.entries[index];
    const uint64_t at = layout.record_offset(index);
    // The whole record at once where the archive holds it; field by field
    // where it ends inside, to fail at the first field cut short.
    if (const uint8_t* record = archive.bytes_at(at, extent)) {
      for (size_t i = 0; i < std::size(kFields); ++i) {
        const Field field = f.*kFields[i];
        e.*kValues[i] = ArchiveReader::le_at(record + field.offset, field.width);
      }
      continue;
    }
    for (size_t i = 0; i < std::size(kFields); ++i) {
      if (!read_field(archive, at, f.*kFields[i], &(e.*kValues[i]))) return false;
    }
  }
  return true;
}

}  // namespace wmd
