/*
 * Puts marks and numbers into the bytes of an archive's header and directory, at the offsets the
 * kind's tables give. new_directory starts from zeroed bytes and writes each record through
 * set_record, which also serves for changing a copy. keep_single_entry belongs after such changes,
 * since it looks for the mark they may have overwritten.
 */
#include "archive/archive_writer.h"

namespace wmd {

namespace {

// Little-endian, as far as bytes reach; a field of width 0 writes nothing.
// Callers check first that the field holds the value.
void put_field(std::span<uint8_t> bytes, size_t base, Field field, uint32_t value) {
  // Lowest byte first: 300, or 0x012C, in a field of width 2 becomes 2C, 01. The kinds' widest
  // field is 4 bytes, so the shift stays below 32.
  for (uint8_t i = 0; i < field.width; ++i) {
    const size_t at = base + field.offset + i;
    if (at < bytes.size()) bytes[at] = static_cast<uint8_t>(value >> (8 * i));
  }
}

uint32_t get_field(std::span<const uint8_t> bytes, size_t base, Field field) {
  // Bytes past the end count as 0.
  uint32_t value = 0;
  for (uint8_t i = 0; i < field.width; ++i) {
    const size_t at = base + field.offset + i;
    if (at < bytes.size()) value |= static_cast<uint32_t>(bytes[at]) << (8 * i);
  }
  return value;
}

// Whether each of entry's values fits its field (one the kind lacks takes
// any value, and writes nothing).
bool record_holds(const ArchiveKind& kind, const DirectoryEntry& entry) {
  const RecordFields& f = kind.fields;
  return holds(f.type, entry.type) && holds(f.start, entry.start) &&
         holds(f.length, entry.length) && holds(f.sample_rate, entry.sample_rate);
}

}  // namespace

std::optional<std::vector<uint8_t>> new_directory(const ArchiveKind& kind,
                                                  const ArchiveLayout& layout,
                                                  std::span<const DirectoryEntry> entries) {
  // For MLK this is 255, not its capacity of 256, because its count is one byte.
  if (entries.size() > entry_limit(kind, layout)) return std::nullopt;
  const uint32_t count = static_cast<uint32_t>(entries.size());  // at most 0xFFFF
  std::vector<uint8_t> bytes(directory_end(layout, count), 0);
  for (const Mark& mark : layout.marks)
    for (size_t i = 0; i < mark.bytes.size(); ++i)
      bytes[mark.offset + i] = static_cast<uint8_t>(mark.bytes[i]);
  put_field(bytes, 0, layout.count, count);
  for (uint32_t index = 0; index < count; ++index)
    if (!set_record(bytes, kind, layout, index, entries[index])) return std::nullopt;
  return bytes;
}

bool set_record(std::span<uint8_t> bytes, const ArchiveKind& kind, const ArchiveLayout& layout,
                uint32_t index, const DirectoryEntry& entry) {
  // All four values are checked before the first is written, so a refusal can't leave half a
  // record.
  if (!record_holds(kind, entry)) return false;
  const size_t at = layout.record_offset(index);
  const RecordFields& f = kind.fields;
  put_field(bytes, at, f.type, entry.type);
  put_field(bytes, at, f.start, entry.start);
  put_field(bytes, at, f.length, entry.length);
  put_field(bytes, at, f.sample_rate, entry.sample_rate);
  return true;
}

void keep_single_entry(std::span<uint8_t> bytes, const ArchiveLayout& layout,
                       uint32_t entry_count) {
  const Mark& single = layout.single_entry;
  // One entry with a stored count of 0 means that the mark supplied the count. In plain WLK the
  // mark is the low byte of record 0's start, so moving that data from 0x10 to 0x20 would make the
  // archive read as empty.
  if (!single.present() || entry_count != 1 || get_field(bytes, 0, layout.count) != 0) return;
  // A mark that runs past the end of bytes counts as lost.
  bool still = single.offset + single.bytes.size() <= bytes.size();
  for (size_t i = 0; still && i < single.bytes.size(); ++i)
    still = bytes[single.offset + i] == static_cast<uint8_t>(single.bytes[i]);
  if (!still) put_field(bytes, 0, layout.count, 1);
}

}  // namespace wmd
