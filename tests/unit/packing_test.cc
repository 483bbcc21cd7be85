// Where a changed copy puts an entry's new data, and what it keeps: in
// place when the data fits without touching bytes another record points
// into, else at the end; everything else byte for byte.
#include <gtest/gtest.h>

#include "fakes.h"
#include "output/packing.h"
#include "platform/block_copy.h"
#include "support/archive_builder.h"

namespace wmd {
namespace {

using Bytes = std::vector<uint8_t>;
using testing::MemoryArchive;
using testing::MemoryOutput;

Bytes data(size_t n, uint8_t seed) {
  Bytes b(n);
  for (size_t i = 0; i < n; ++i) b[i] = static_cast<uint8_t>(seed + 13 * i + (i >> 8));
  return b;
}

// A 44-byte PCM WAVE header before the samples, as wmdsplit writes them.
Bytes wave(uint16_t channels, uint16_t bits, uint32_t rate, const Bytes& samples) {
  Bytes b = {'R', 'I', 'F', 'F'};
  put_u32le(b, static_cast<uint32_t>(36 + samples.size()));
  for (char c : std::string("WAVEfmt ")) b.push_back(static_cast<uint8_t>(c));
  put_u32le(b, 16);
  put_u16le(b, 1);
  put_u16le(b, channels);
  put_u32le(b, rate);
  put_u32le(b, rate * channels * bits / 8);
  put_u16le(b, static_cast<uint16_t>(channels * bits / 8));
  put_u16le(b, bits);
  for (char c : std::string("data")) b.push_back(static_cast<uint8_t>(c));
  put_u32le(b, static_cast<uint32_t>(samples.size()));
  b.insert(b.end(), samples.begin(), samples.end());
  return b;
}

struct Packed {
  PackRefusal refusal;
  Bytes bytes;
  ArchiveContents contents;
};

// base with entry index replaced by a DAT-format WAVE of these samples.
Packed replace(const Bytes& base, const char* name, uint32_t index, const Bytes& file) {
  Packed p;
  MemoryArchive base_file(base);
  ArchiveContents c;
  read_contents(base_file, name, c);
  EXPECT_TRUE(c.directory_read);
  MemoryArchive input(file);
  ArchiveFile* inputs[] = {&input};
  const Replacement r[] = {{index, 0}};
  PackPlan plan;
  p.refusal = plan_changed_copy(c, base_file, r, inputs, {}, plan);
  if (p.refusal) return p;
  BlockCopy copy;
  MemoryOutput out;
  EXPECT_TRUE(write_plan(plan, &base_file, inputs, copy, out));
  EXPECT_EQ(out.bytes.size(), plan.size);
  p.bytes = out.bytes;
  MemoryArchive written(p.bytes);
  read_contents(written, name, p.contents);
  EXPECT_TRUE(p.contents.directory_read);
  return p;
}

Bytes slice(const Bytes& b, uint32_t start, uint32_t length) {
  Bytes s;
  for (uint64_t i = start; i < uint64_t{start} + length; ++i) s.push_back(i < b.size() ? b[i] : 0xFF);
  return s;
}

TEST(Packing, NewDataGoesInPlaceWhenItFitsAndAtTheEndOtherwise) {
  // Three DAT entries of 100 bytes behind the directory, and 7 trailing bytes.
  archive_builder::Built a = archive_builder::archive(
      kDat, kDatLayout,
      {archive_builder::entry(data(100, 1)), archive_builder::entry(data(100, 2)),
       archive_builder::entry(data(100, 3))});
  Bytes base = a.bytes;
  for (uint8_t i = 0; i < 7; ++i) base.push_back(0xE0 + i);
  const uint32_t middle = a.records[1].start;
  struct Case {
    const char* name;
    size_t length;
    bool in_place;
  } cases[] = {{"shorter", 60, true}, {"as long", 100, true}, {"longer", 101, false},
               {"empty", 0, true}};
  for (const Case& c : cases) {
    const Bytes samples = data(c.length, 9);
    Packed p = replace(base, "SE.DAT", 1, wave(1, 16, 11025, samples));
    ASSERT_FALSE(p.refusal) << c.name;
    const DirectoryEntry& e = p.contents.dir->entries[1];
    EXPECT_EQ(e.start, c.in_place ? middle : base.size()) << c.name;
    EXPECT_EQ(slice(p.bytes, e.start, e.length), samples) << c.name;
    // Every byte but the record's start and length stays, the old data's
    // unused tail and the trailing bytes among them.
    Bytes expected = base;
    const size_t record = kDatLayout.record_offset(1);
    for (size_t i = 4; i < 12; ++i) expected[record + i] = p.bytes[record + i];
    if (c.in_place) std::copy(samples.begin(), samples.end(), expected.begin() + middle);
    else expected.insert(expected.end(), samples.begin(), samples.end());
    EXPECT_EQ(p.bytes, expected) << c.name;
  }
}

TEST(Packing, DataSharedWithAnotherRecordIsNeverOverwritten) {
  // Entries 0 and 1 point at the same bytes.
  archive_builder::Entry shared = archive_builder::entry(data(80, 4));
  const uint32_t start = kDatLayout.record_offset(2);
  archive_builder::Built b = archive_builder::archive(
      kDat, kDatLayout,
      {{data(80, 4), 0, 0, start, 80}, {{}, 0, 0, start, 80}});
  b.bytes.insert(b.bytes.end(), shared.data.begin(), shared.data.end());

  Packed changed = replace(b.bytes, "SE.DAT", 0, wave(1, 16, 11025, data(80, 5)));
  ASSERT_FALSE(changed.refusal);
  EXPECT_EQ(changed.contents.dir->entries[0].start, b.bytes.size());
  EXPECT_EQ(slice(changed.bytes, start, 80), shared.data) << "entry 1's data is kept";

  // Given its very own bytes, the entry stays where it is: the copy is the archive.
  Packed same = replace(b.bytes, "SE.DAT", 0, wave(1, 16, 11025, shared.data));
  ASSERT_FALSE(same.refusal);
  EXPECT_EQ(same.bytes, b.bytes);
}

TEST(Packing, AnEntryPastTheEndKeepsItsBytesWhenDataIsAppended) {
  // Entry 1 reaches 20 bytes past the archive's end: wmdsplit gives 0xFF there.
  const uint32_t header = kDatLayout.record_offset(2);
  archive_builder::Built a = archive_builder::archive(
      kDat, kDatLayout, {{data(40, 6), 0, 0, header, 40}, {{}, 0, 0, header + 40, 60}});
  a.bytes.insert(a.bytes.end(), 80, 0x5A);  // entry 0's 40 bytes, then 40 of entry 1
  std::copy_n(data(40, 6).begin(), 40, a.bytes.begin() + header);
  const Bytes before = slice(a.bytes, header + 40, 60);
  Packed p = replace(a.bytes, "SE.DAT", 0, wave(1, 16, 11025, data(50, 7)));
  ASSERT_FALSE(p.refusal);
  EXPECT_EQ(slice(p.bytes, header + 40, 60), before);
  EXPECT_EQ(p.contents.dir->entries[0].start, header + 100);
  EXPECT_EQ(slice(p.bytes, header + 100, 50), data(50, 7));
}

TEST(Packing, APlainWlkOfOneEntryCountedAsZeroKeepsItsEntry) {
  // Count 0 and the first record's start 16 (0x10 at offset 4) mean one entry.
  archive_builder::Built a = archive_builder::archive(
      kWlk, kPlainWlk, {archive_builder::entry(data(8, 8), 0, 11025)}, {.count = 0});
  ASSERT_EQ(a.records[0].start, 16u);
  Packed p = replace(a.bytes, "ONE.WLK", 0, wave(1, 8, 11025, data(30, 9)));
  ASSERT_FALSE(p.refusal);
  ASSERT_EQ(p.contents.dir->entry_count, 1);
  EXPECT_EQ(slice(p.bytes, p.contents.dir->entries[0].start, 30), data(30, 9));
}

TEST(Packing, AnEmptyEntryOverTheDirectoryEmptiesWithoutCopyingAnything) {
  // Entry 0 claims the archive's first 30 bytes, its directory among them.
  archive_builder::Built a =
      archive_builder::archive(kDat, kDatLayout, {{data(30, 1), 0, 0, 0, 30}});
  Bytes base = a.bytes;
  base.resize(30, 0x42);
  Packed p = replace(base, "SE.DAT", 0, wave(1, 16, 11025, {}));
  ASSERT_FALSE(p.refusal);
  EXPECT_EQ(p.bytes.size(), base.size());
  EXPECT_EQ(p.contents.dir->entries[0].length, 0u);
}

}  // namespace
}  // namespace wmd
