#include "archive/directory.h"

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
  for (uint32_t index = 0; index < count; ++index) {
    DirectoryEntry& e = dir.entries[index];
    const uint64_t at = layout.record_offset(index);
    if (!read_field(archive, at, f.type, &e.type) || !read_field(archive, at, f.start, &e.start) ||
        !read_field(archive, at, f.length, &e.length) ||
        !read_field(archive, at, f.sample_rate, &e.sample_rate))
      return false;
  }
  return true;
}

}  // namespace wmd
