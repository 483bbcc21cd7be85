/*
 * Checks the 44-byte WAVE header written for an entry, field by field at fixed offsets. A header
 * is written to an output in memory, then its little-endian numbers and its tags are read back and
 * compared. The cases cover the WLK type codes, the fixed format of DAT entries, and sizes that
 * wrap at 32 bits.
 */
#include <gtest/gtest.h>

#include "fakes.h"
#include "output/data_copy.h"
#include "output/wave_header.h"

namespace wmd {
namespace {

using testing::MemoryOutput;

uint32_t u32_at(const std::vector<uint8_t>& b, size_t at) {
  // The top byte is cast before its shift, as a uint8_t is promoted to int and a value of 0x80 or
  // more would reach the sign bit.
  return b[at] | b[at + 1] << 8 | b[at + 2] << 16 | static_cast<uint32_t>(b[at + 3]) << 24;
}
uint16_t u16_at(const std::vector<uint8_t>& b, size_t at) {
  return static_cast<uint16_t>(b[at] | b[at + 1] << 8);
}
std::string tag_at(const std::vector<uint8_t>& b, size_t at, size_t n) {
  return std::string(b.begin() + static_cast<long>(at), b.begin() + static_cast<long>(at + n));
}

struct Fields {
  uint16_t channels;
  uint32_t rate, byte_rate;
  uint16_t block_align, bits;
};

std::vector<uint8_t> header(const ArchiveKind& kind, const DirectoryEntry& entry) {
  MemoryOutput out;
  write_wave_header(out, kind, entry);
  return out.bytes;
}

void expect_header(const std::vector<uint8_t>& h, uint32_t length, const Fields& f,
                   const std::string& what) {
  // The reads below do no bounds checks, so a wrong size has to end this function first. It ends
  // only the function: the calling test goes on to its next case.
  ASSERT_EQ(h.size(), 44u) << what;
  EXPECT_EQ(tag_at(h, 0, 4), "RIFF") << what;
  EXPECT_EQ(u32_at(h, 4), static_cast<uint32_t>(length + 36u)) << what;
  EXPECT_EQ(tag_at(h, 8, 8), "WAVEfmt ") << what;
  EXPECT_EQ(u32_at(h, 16), 16u) << what;
  EXPECT_EQ(u16_at(h, 20), 1u) << what;
  EXPECT_EQ(u16_at(h, 22), f.channels) << what;
  EXPECT_EQ(u32_at(h, 24), f.rate) << what;
  EXPECT_EQ(u32_at(h, 28), f.byte_rate) << what;
  EXPECT_EQ(u16_at(h, 32), f.block_align) << what;
  EXPECT_EQ(u16_at(h, 34), f.bits) << what;
  EXPECT_EQ(tag_at(h, 36, 4), "data") << what;
  EXPECT_EQ(u32_at(h, 40), length) << what;
}

// Codes are matched by exact value. 0x80FF and 0x8100 mean 16-bit mono, but 0x8001 between them
// does not, so a mask or a range would fail here.
TEST(WaveHeader, EverySampleFormatCode) {
  struct Case {
    uint16_t type;
    uint32_t rate;
    Fields f;
  } cases[] = {
      {0x4000, 22050, {2, 22050, 44100, 2, 8}},
      {0x8000, 44100, {1, 44100, 88200, 2, 16}},
      {0x80FF, 44100, {1, 44100, 88200, 2, 16}},
      {0x8100, 44100, {1, 44100, 88200, 2, 16}},
      {0x81FF, 44100, {1, 44100, 88200, 2, 16}},
      {0xA000, 44100, {1, 44100, 88200, 2, 16}},
      {0xA0FF, 44100, {1, 44100, 88200, 2, 16}},
      {0xA1FF, 44100, {1, 44100, 88200, 2, 16}},
      // No masks and no ranges: everything else is 8-bit mono.
      {0x0000, 11025, {1, 11025, 11025, 1, 8}},
      {0x4001, 11025, {1, 11025, 11025, 1, 8}},
      {0xC000, 11025, {1, 11025, 11025, 1, 8}},
      {0x8001, 8000, {1, 8000, 8000, 1, 8}},
      {0xA100, 8000, {1, 8000, 8000, 1, 8}},
      {0xFFFF, 0, {1, 0, 0, 1, 8}},
      // The byte rate wraps modulo 2^32.
      {0x8000, 2147483648u, {1, 2147483648u, 0, 2, 16}},
      {0x4000, 3000000000u, {2, 3000000000u, 1705032704u, 2, 8}},
  };
  for (const auto& c : cases) {
    // The entry's fields are type, start, length and rate.
    expect_header(header(kWlk, {c.type, 0, 1000, c.rate}), 1000, c.f,
                  "type " + std::to_string(c.type));
  }
}

TEST(WaveHeader, DatIsAlways16BitMonoAt11025) {
  for (uint32_t type : {0u, 7u, 0x4000u, 0xFFFFFFFFu}) {
    // The entry's own rate is 0 and its type varies, yet the header must not change: neither field
    // is used for a DAT.
    expect_header(header(kDat, {type, 5, 77, 0}), 77, {1, 11025, 22050, 2, 16},
                  "dat " + std::to_string(type));
  }
}

// The RIFF size is the length plus 36, modulo 2^32: 4294967260 + 36 gives 0, and 4294967295 + 36
// gives 35. The data size at offset 40 is the length itself and does not wrap. Only the header is
// written, so such lengths need no data.
TEST(WaveHeader, RiffSizeWrapsForHugeLengths) {
  EXPECT_EQ(u32_at(header(kDat, {0, 0, 4294967260u, 0}), 4), 0u);
  EXPECT_EQ(u32_at(header(kDat, {0, 0, 4294967295u, 0}), 4), 35u);
  EXPECT_EQ(u32_at(header(kDat, {0, 0, 4294967295u, 0}), 40), 4294967295u);
}

}  // namespace
}  // namespace wmd
