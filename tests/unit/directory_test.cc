/*
 * Feeds hand-built byte vectors to read_directory and checks the count, the entry fields and the
 * refusals for plain, signed and extended WLK, MLK and DAT. The put helpers and signed_head lay
 * the bytes down in file order, so a head has to be built before its records. read() wraps the
 * bytes in a MemoryArchive and an ArchiveReader and hands back the success flag together with the
 * filled Directory. The tests look at an entry's fields only after that flag has proved true.
 */
#include <gtest/gtest.h>

#include "archive/directory.h"
#include "fakes.h"

namespace wmd {
namespace {

using testing::MemoryArchive;

struct Read {
  bool ok;
  // Owned through a pointer, so returning a Read moves the pointer and leaves the table where it
  // was filled.
  std::unique_ptr<Directory> dir = std::make_unique<Directory>();
};

// The kind's last layout unless another is given: plain WLK, MLK, DAT.
Read read(const std::vector<uint8_t>& bytes, const ArchiveKind& kind,
          const ArchiveLayout* layout = nullptr) {
  MemoryArchive archive(bytes);
  ArchiveReader reader(archive);
  Read r;
  r.ok = read_directory(reader, kind, layout ? *layout : *kind.layouts.back(), *r.dir);
  return r;
}

// A plain WLK record, or the start of a signed one.
void put_wlk_record(std::vector<uint8_t>& b, uint16_t type, uint32_t start, uint32_t length,
                    uint32_t rate) {
  // Two, four, four and four bytes make 14, the whole plain record; for a signed one the caller
  // appends the tail.
  put_u16le(b, type);
  put_u32le(b, start);
  put_u32le(b, length);
  put_u32le(b, rate);
}

// "WLK", five bytes of anything, the count, the variant byte and one more.
std::vector<uint8_t> signed_head(uint16_t count, uint8_t variant) {
  // The count lands at offsets 8 and 9 and the variant at 10, which makes the head 12 bytes long.
  std::vector<uint8_t> b = {'W', 'L', 'K', 0xAA, 0xBB, 0xCC, 0xDD, 0xEE};
  put_u16le(b, count);
  b.push_back(variant);
  b.push_back(0x99);
  return b;
}

// With a stored count of zero, the byte at offset 4, the low byte of the first start, decides. Two
// count bytes and one 14-byte record end at 16, just where a lone entry's data can begin, so 0x10
// there reveals the record. It is then read from offset 2: type 0, start 16, length 8, rate
// 0x2B11, which is 11025.
TEST(PlainWlk, CountZeroWithSixteenAtOffsetFourMeansOneEntry) {
  const std::vector<uint8_t> bytes = {0x00, 0x00, 0x00, 0x00, 0x10, 0x00, 0x00, 0x00,
                                      0x08, 0x00, 0x00, 0x00, 0x11, 0x2B, 0x00, 0x00};
  Read r = read(bytes, kWlk);
  ASSERT_TRUE(r.ok);
  ASSERT_EQ(r.dir->entry_count, 1);
  EXPECT_EQ(r.dir->entries[0].type, 0);
  EXPECT_EQ(r.dir->entries[0].start, 16u);
  EXPECT_EQ(r.dir->entries[0].length, 8u);
  EXPECT_EQ(r.dir->entries[0].sample_rate, 11025u);
}

TEST(PlainWlk, CountRules) {
  struct Case {
    std::vector<uint8_t> bytes;
    uint16_t entry_count;
  } cases[] = {
      {{0x00, 0x00, 0x00, 0x00, 0x11}, 0},  // any other byte at offset 4
      {{0x00, 0x00}, 0},                    // offset 4 lies beyond the end: no fault
      {{0x00, 0x00, 0x00, 0x00}, 0},
  };
  for (const Case& c : cases) {
    Read r = read(c.bytes, kWlk);
    EXPECT_TRUE(r.ok) << c.bytes.size();
    EXPECT_EQ(r.dir->entry_count, c.entry_count) << c.bytes.size();
  }
  // A count of 3 stays 3 whatever offset 4 holds.
  std::vector<uint8_t> three;
  put_u16le(three, 3);
  // This start puts 0x10 at offset 4, the very value that turns a count of zero into one, so the
  // test notices if the rule is applied to other counts.
  put_wlk_record(three, 0x8000, 0x10, 5, 22050);
  put_wlk_record(three, 0x4000, 0x20, 6, 11025);
  put_wlk_record(three, 0x0001, 0x30, 7, 44100);
  Read r = read(three, kWlk);
  ASSERT_TRUE(r.ok);
  ASSERT_EQ(r.dir->entry_count, 3);
  EXPECT_EQ(r.dir->entries[2].type, 1);
  EXPECT_EQ(r.dir->entries[2].start, 0x30u);
  EXPECT_EQ(r.dir->entries[2].length, 7u);
  EXPECT_EQ(r.dir->entries[2].sample_rate, 44100u);
}

TEST(SignedWlk, RecordsOfTwentyTwoOrThirtyFourBytes) {
  for (bool extended : {false, true}) {
    std::vector<uint8_t> b = signed_head(3, extended ? 3 : 0);
    for (uint32_t i = 0; i < 3; ++i) {
      put_wlk_record(b, static_cast<uint16_t>(0xA000 + i), 100 * i, 10 + i, 8000 + i);
      // The fields take 14 bytes, so tails of 8 and 20 give strides of 22 and 34. A wrong stride
      // would take 0xEE bytes for the next record's fields.
      b.insert(b.end(), extended ? 20 : 8, 0xEE);  // tails that are not read
    }
    // The last record's tail is never needed.
    b.resize(b.size() - (extended ? 20 : 8));
    // The archive now ends right after the last rate; a reader that insisted on whole records
    // would fail here.
    Read r = read(b, kWlk, extended ? &kExtendedWlk : &kSignedWlk);
    ASSERT_TRUE(r.ok) << extended;
    ASSERT_EQ(r.dir->entry_count, 3) << extended;
    for (uint32_t i = 0; i < 3; ++i) {
      EXPECT_EQ(r.dir->entries[i].type, 0xA000 + i) << extended << i;
      EXPECT_EQ(r.dir->entries[i].start, 100 * i) << extended << i;
      EXPECT_EQ(r.dir->entries[i].length, 10 + i) << extended << i;
      EXPECT_EQ(r.dir->entries[i].sample_rate, 8000 + i) << extended << i;
    }
  }
}

// 255 is the largest count one byte can hold. Record i begins at 1 + 9 * i, and taking its leading
// 0x77 as part of the start would spoil the values.
TEST(Mlk, CountByteAndNineByteRecords) {
  std::vector<uint8_t> b = {255};
  for (uint32_t i = 0; i < 255; ++i) {
    b.push_back(0x77);  // not read
    put_u32le(b, 1000 + i);
    put_u32le(b, 2 * i);
  }
  Read r = read(b, kMlk);
  ASSERT_TRUE(r.ok);
  ASSERT_EQ(r.dir->entry_count, 255);
  EXPECT_EQ(r.dir->entries[0].start, 1000u);
  EXPECT_EQ(r.dir->entries[254].start, 1254u);
  EXPECT_EQ(r.dir->entries[254].length, 508u);

  // A count of zero is an empty directory, not a failure, and its single byte is enough.
  Read none = read({0}, kMlk);
  EXPECT_TRUE(none.ok);
  EXPECT_EQ(none.dir->entry_count, 0);
}

TEST(Dat, FieldsStoredAsTypeStartLength) {
  // Read as four bytes the count would be 0xFFFF0002 and not 2.
  std::vector<uint8_t> b = {0x02, 0x00, 0xFF, 0xFF};  // bytes 2 and 3 aren't the count
  const uint8_t rec[] = {0x07, 0, 0, 0, 0x40, 0, 0, 0, 0x00, 0x01, 0, 0};
  b.insert(b.end(), rec, rec + 12);
  b.insert(b.end(), rec, rec + 12);
  Read r = read(b, kDat);
  ASSERT_TRUE(r.ok);
  ASSERT_EQ(r.dir->entry_count, 2);
  // Both records are equal, so entry 1 gets these values when reading moves on by the full 12
  // bytes.
  EXPECT_EQ(r.dir->entries[1].type, 7u);
  EXPECT_EQ(r.dir->entries[1].start, 64u);
  EXPECT_EQ(r.dir->entries[1].length, 256u);
}

TEST(Directories, CountsUpToTheTableFitAndOneMoreIsRefused) {
  for (const ArchiveKind* kind : {&kWlk, &kDat}) {
    for (uint16_t count : {uint16_t{999}, uint16_t{1000}, uint16_t{65535}}) {
      std::vector<uint8_t> b;
      put_u16le(b, count);
      // WLK needs 2 + 14 * count bytes and DAT 4 + 12 * count, so the buffer is long enough for
      // both and a refusal must come from the count itself.
      b.resize(4 + 14 * size_t{count}, 0);  // enough records of either kind
      Read r = read(b, *kind);
      EXPECT_EQ(r.ok, count <= 999) << kind->name << " " << count;
    }
  }
  std::vector<uint8_t> b = signed_head(1000, 0);
  b.resize(12 + 22 * 1000);
  EXPECT_FALSE(read(b, kWlk, &kSignedWlk).ok);
}

// The reader takes the archive 512 bytes at a time: records that cross a
// block's end, and every record after, keep all their fields.
TEST(Directories, RecordsAcrossTheReadersBlocksKeepEveryField) {
  // Even the shortest case, MLK with nine bytes a record, comes to 1081 bytes and crosses two
  // block ends. Its record 56 takes offsets 505 to 513, so its length field is split at 512.
  constexpr uint32_t kCount = 120;  // several blocks of records of any layout
  struct Case {
    const char* what;
    const ArchiveKind& kind;
    const ArchiveLayout* layout;
    std::vector<uint8_t> head;
    size_t spare;  // bytes after each record's fields
    bool has_type, has_rate;
  };
  std::vector<uint8_t> count16;
  put_u16le(count16, kCount);
  std::vector<uint8_t> dat_head = count16;
  dat_head.insert(dat_head.end(), {0xFF, 0xFF});
  const Case cases[] = {
      {"plain WLK", kWlk, &kPlainWlk, count16, 0, true, true},
      {"signed WLK", kWlk, &kSignedWlk, signed_head(kCount, 0), 8, true, true},
      {"MLK", kMlk, nullptr, {static_cast<uint8_t>(kCount)}, 0, false, false},
      {"DAT", kDat, nullptr, dat_head, 0, true, false},
  };
  for (const Case& c : cases) {
    std::vector<uint8_t> b = c.head;
    for (uint32_t i = 0; i < kCount; ++i) {
      if (&c.kind == &kWlk) {
        // Type, start, length and rate each get their own range of values, so swapped or shifted
        // fields can't pass for the right ones.
        put_wlk_record(b, static_cast<uint16_t>(0x100 + i), 0x10000 + i, 0x20000 + i, 8000 + i);
      } else if (&c.kind == &kMlk) {
        b.push_back(0x77);
        put_u32le(b, 0x10000 + i);
        put_u32le(b, 0x20000 + i);
      } else {
        put_u32le(b, 0x100 + i);
        put_u32le(b, 0x10000 + i);
        put_u32le(b, 0x20000 + i);
      }
      b.insert(b.end(), c.spare, 0xEE);
    }
    Read r = read(b, c.kind, c.layout);
    ASSERT_TRUE(r.ok) << c.what;
    ASSERT_EQ(r.dir->entry_count, kCount) << c.what;
    for (uint32_t i = 0; i < kCount; ++i) {
      const DirectoryEntry& e = r.dir->entries[i];
      // Fields that a layout lacks must come out as zero: MLK has neither type nor rate, DAT has
      // no rate.
      EXPECT_EQ(e.type, c.has_type ? 0x100 + i : 0) << c.what << " " << i;
      EXPECT_EQ(e.start, 0x10000 + i) << c.what << " " << i;
      EXPECT_EQ(e.length, 0x20000 + i) << c.what << " " << i;
      EXPECT_EQ(e.sample_rate, c.has_rate ? 8000 + i : 0) << c.what << " " << i;
    }
  }
}

TEST(Directories, AnArchiveEndingInsideItsCountOrARecordIsRefused) {
  struct Case {
    const char* what;
    std::vector<uint8_t> bytes;
    const ArchiveKind& kind;
    const ArchiveLayout* layout;
  };
  std::vector<uint8_t> wlk_two;
  put_u16le(wlk_two, 2);
  put_wlk_record(wlk_two, 0, 30, 1, 11025);
  put_wlk_record(wlk_two, 0, 31, 1, 11025);
  wlk_two.pop_back();  // the second rate is cut short
  // One DAT entry needs 4 + 12 bytes and has 15; the MLK entry below needs 1 + 9 and has nine.
  // Each lacks only its last byte, the tightest cut there is.
  std::vector<uint8_t> dat_one = {1, 0, 0, 0, 7, 0, 0, 0, 16, 0, 0, 0, 1, 0, 0};
  std::vector<uint8_t> mlk_one = {1, 0, 10, 0, 0, 0, 4, 0, 0};
  std::vector<uint8_t> signed_cut = signed_head(1, 0);
  signed_cut.pop_back();
  signed_cut.pop_back();
  signed_cut.pop_back();  // inside the count at 8-9
  // The 0x10 case stores a count of zero but is taken as one entry, whose record would end at 16
  // while only six bytes exist. Without that rule it would pass as an empty directory.
  const Case cases[] = {
      {"empty WLK", {}, kWlk, nullptr},
      {"empty MLK", {}, kMlk, nullptr},
      {"empty DAT", {}, kDat, nullptr},
      {"one-byte WLK", {1}, kWlk, nullptr},
      {"one-byte DAT", {1}, kDat, nullptr},
      {"plain WLK record cut", wlk_two, kWlk, nullptr},
      {"plain WLK of one by the 0x10 rule, cut", {0, 0, 0, 0, 0x10, 0}, kWlk, nullptr},
      {"signed WLK count cut", signed_cut, kWlk, &kSignedWlk},
      {"signed WLK without records", signed_head(1, 3), kWlk, &kExtendedWlk},
      {"DAT record cut", dat_one, kDat, nullptr},
      {"MLK record cut", mlk_one, kMlk, nullptr},
  };
  for (const Case& c : cases) EXPECT_FALSE(read(c.bytes, c.kind, c.layout).ok) << c.what;
}

}  // namespace
}  // namespace wmd
