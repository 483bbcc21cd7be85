// The writer refuses a value its field can't hold instead of writing its
// low bytes: a count past the count field, a WLK code past its two bytes.
#include <gtest/gtest.h>

#include <vector>

#include "archive/archive_writer.h"

namespace wmd {
namespace {

uint32_t field_value(const std::vector<uint8_t>& bytes, size_t base, Field field) {
  uint32_t value = 0;
  for (uint8_t i = 0; i < field.width; ++i) value |= uint32_t{bytes[base + field.offset + i]} << (8 * i);
  return value;
}

struct CountCase {
  const ArchiveKind* kind;
  const ArchiveLayout* layout;
  size_t count;
  bool written;
};

TEST(ArchiveWriter, ANewDirectoryHoldsAsManyEntriesAsItsCountFieldSaysAndNoMore) {
  const CountCase cases[] = {
      {&kMlk, &kMlkLayout, 255, true},   // the count byte's largest
      {&kMlk, &kMlkLayout, 256, false},  // the table's capacity, past the byte
      {&kWlk, &kSignedWlk, 999, true},
      {&kWlk, &kSignedWlk, 1000, false},
      {&kDat, &kDatLayout, 1000, false},
  };
  for (const CountCase& c : cases) {
    const std::vector<DirectoryEntry> entries(c.count);
    const std::optional<std::vector<uint8_t>> bytes = new_directory(*c.kind, *c.layout, entries);
    ASSERT_EQ(bytes.has_value(), c.written) << c.kind->name << " " << c.count;
    if (!bytes) continue;
    ASSERT_EQ(bytes->size(), directory_end(*c.layout, static_cast<uint32_t>(c.count)));
    EXPECT_EQ(field_value(*bytes, 0, c.layout->count), c.count) << c.kind->name;
  }
}

struct RecordCase {
  const ArchiveKind* kind;
  DirectoryEntry entry;
  bool written;
};

TEST(ArchiveWriter, ARecordIsWrittenOnlyWhereEveryFieldHoldsItsValue) {
  const RecordCase cases[] = {
      {&kWlk, {0xFFFF, 0xFFFFFFFF, 0xFFFFFFFF, 0xFFFFFFFF}, true},
      {&kWlk, {0x10000, 12, 1, 22050}, false},  // the code's field is two bytes
      {&kDat, {0x10000, 12, 1, 0}, true},       // DAT's type field is four
      {&kMlk, {7, 12, 1, 44100}, true},         // fields MLK lacks write nothing
  };
  for (const RecordCase& c : cases) {
    const ArchiveLayout& layout = *c.kind->layouts.back();
    std::vector<uint8_t> bytes(directory_end(layout, 1), 0xAA);
    const std::vector<uint8_t> before = bytes;
    EXPECT_EQ(set_record(bytes, *c.kind, layout, 0, c.entry), c.written) << c.kind->name;
    if (!c.written) {
      EXPECT_EQ(bytes, before) << c.kind->name << ": a refused record writes nothing";
      continue;
    }
    const size_t at = layout.record_offset(0);
    const RecordFields& f = c.kind->fields;
    EXPECT_EQ(field_value(bytes, at, f.start), c.entry.start) << c.kind->name;
    EXPECT_EQ(field_value(bytes, at, f.length), c.entry.length) << c.kind->name;
    if (f.type.present()) EXPECT_EQ(field_value(bytes, at, f.type), c.entry.type);
    if (f.sample_rate.present()) EXPECT_EQ(field_value(bytes, at, f.sample_rate), c.entry.sample_rate);
  }
}

}  // namespace
}  // namespace wmd
