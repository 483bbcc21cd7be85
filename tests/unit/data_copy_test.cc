/*
 * Checks that copying an entry's data out of an in-memory archive yields exactly the length asked
 * for, and that a failing output is reported. A patterned archive goes through copy_entry_data
 * into a MemoryOutput, whose bytes are then compared with the archive position by position. The
 * wave test calls write_wave_header first, because the data is appended behind it.
 */
#include <gtest/gtest.h>

#include "fakes.h"
#include "output/data_copy.h"
#include "output/wave_header.h"
#include "platform/block_copy.h"

namespace wmd {
namespace {

using testing::MemoryArchive;
using testing::MemoryOutput;

// Multiplying by the odd 7 runs through all 256 byte values before repeating, so data copied from
// a slightly wrong offset shows up.
std::vector<uint8_t> counting(size_t n) {
  std::vector<uint8_t> b(n);
  for (size_t i = 0; i < n; ++i) b[i] = static_cast<uint8_t>(i * 7 + 3);
  return b;
}

// Runs the copy of one DAT or MLK entry and returns what reached the file.
std::vector<uint8_t> copy(const std::vector<uint8_t>& archive, uint32_t start,
                          uint32_t length) {
  BlockCopy blocks;
  MemoryArchive fp(archive);
  MemoryOutput out;
  EXPECT_TRUE(copy_entry_data(blocks, fp, out, {0, start, length, 0}));
  return out.bytes;
}

TEST(DataCopy, BytesBeyondTheEndAreFF) {
  // Sizes around the copy's block size, so that the fill crosses blocks.
  const std::vector<uint8_t> archive = counting(200000);
  // {199990, 20} yields the archive's last ten bytes and then ten 0xFF; {5000000, 3} starts beyond
  // the end and yields 0xFF alone.
  struct Case {
    uint32_t start, length;
  } cases[] = {{0, 0}, {10, 70000}, {199990, 20}, {150000, 140000},
               {200000, 5}, {5000000, 3}, {0, 200000}, {1, 131072}};
  for (const auto& c : cases) {
    std::vector<uint8_t> got = copy(archive, c.start, c.length);
    ASSERT_EQ(got.size(), c.length);
    for (uint64_t i = 0; i < c.length; ++i) {
      uint64_t at = uint64_t{c.start} + i;
      uint8_t want = at < archive.size() ? archive[at] : 0xFF;
      ASSERT_EQ(got[i], want) << "start " << c.start << " byte " << i;
    }
  }
}

TEST(DataCopy, AWaveEntryFollowsItsWholeHeader) {
  const std::vector<uint8_t> archive = counting(80000);
  BlockCopy blocks;
  MemoryArchive fp(archive);
  MemoryOutput out;
  const DirectoryEntry entry{0, 100, 70000, 0};
  write_wave_header(out, kDat, entry);
  ASSERT_TRUE(copy_entry_data(blocks, fp, out, entry));
  ASSERT_EQ(out.bytes.size(), 70044u);
  // The size bytes are little-endian: 0x00011170 is 70000, the data length without the 44 header
  // bytes.
  EXPECT_EQ(std::vector<uint8_t>(out.bytes.begin() + 36, out.bytes.begin() + 44),
            (std::vector<uint8_t>{'d', 'a', 't', 'a', 0x70, 0x11, 0x01, 0x00}));
  EXPECT_EQ(std::vector<uint8_t>(out.bytes.begin() + 44, out.bytes.end()),
            std::vector<uint8_t>(archive.begin() + 100, archive.begin() + 70100));
}

TEST(DataCopy, AFailedWriteStopsTheCopyAndIsReported) {
  BlockCopy blocks;
  MemoryArchive fp(counting(300000));
  MemoryOutput out(1000);
  EXPECT_FALSE(copy_entry_data(blocks, fp, out, {0, 0, 300000, 0}));
  EXPECT_LT(out.bytes.size(), 300000u);
}

}  // namespace
}  // namespace wmd
