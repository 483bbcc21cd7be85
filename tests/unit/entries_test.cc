/*
 * Follows an archive from its name and bytes to the files written for its entries. read_contents
 * fills an ArchiveContents with the kind, layout and directory; from that, contents_failure gives
 * a failure or null, entry_info describes one entry and write_entry_file writes it. The contents
 * have to be read before the other three are called. The writer is handed the same archive again,
 * since the entry's data is copied from there.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "fakes.h"
#include "output/entries.h"
#include "platform/block_copy.h"
#include "signed_wlk.h"
#include "text/messages.h"

namespace wmd {
namespace {

using testing::MemoryArchive;
using testing::MemoryOutput;
using testing::signed_wlk;

// A count of `count` over one record: 4 bytes at 16.
std::vector<uint8_t> dat_of(uint16_t count) {
  // The count is passed separately from the one record, so the bytes can claim 1000 entries while
  // holding a single one.
  return archive_builder::archive(kDat, kDatLayout, {archive_builder::entry({0x10, 0x20, 0x30, 0x40})}, {count}).bytes;
}

// A directory that can't be read leaves the kind and its message set: EMPTY.WLK and BIG.DAT report
// a kind and a failure together, while a name that gives no kind reports the failure alone.
TEST(Entries, FailureFollowsTheKindLetterThenTheDirectory) {
  struct Case {
    const char* name;
    std::vector<uint8_t> bytes;
    const ArchiveKind* kind;
    const char* kind_message;
    const char* failure;
  } cases[] = {
      {"SOUND.XYZ", dat_of(1), nullptr, nullptr, text::kUnknownKind},
      {"ab", dat_of(1), nullptr, nullptr, text::kUnknownKind},
      {"EMPTY.WLK", {}, &kWlk, text::kKindWlk, text::kUnknownKind},
      {"BIG.DAT", dat_of(1000), &kDat, text::kKindDat, text::kUnknownKind},
      {"ONE.dat", dat_of(1), &kDat, text::kKindDat, nullptr},
      {"SE.WLK", signed_wlk(), &kWlk, text::kKindWlk, nullptr},
  };
  for (const Case& c : cases) {
    MemoryArchive fp(c.bytes);
    ArchiveContents contents;
    read_contents(fp, c.name, contents);
    EXPECT_EQ(contents.kind, c.kind) << c.name;
    EXPECT_EQ(contents.kind ? contents.kind->message : nullptr, c.kind_message) << c.name;
    const Failure* failed = contents_failure(contents);
    EXPECT_EQ(failed ? failed->message : nullptr, c.failure) << c.name;
    if (failed) EXPECT_EQ(failed->code, FailureCode::kUnknownKind) << c.name;
  }
}

TEST(Entries, InfoGivesPlaceFormatAndWhetherAFileIsWritten) {
  MemoryArchive fp(signed_wlk());
  ArchiveContents c;
  read_contents(fp, "SE.WLK", c);
  ASSERT_EQ(c.dir->entry_count, 3);
  EXPECT_EQ(c.layout, &kSignedWlk);
  // Twelve head bytes and three 22-byte records end at 78, the first start. Entry 1 is empty, so
  // it gets no file and entry 2 starts at 84 as well.
  struct Want {
    uint32_t start, length;
    bool gets_file;
    uint16_t channels, bits;
    uint32_t rate;
  } want[] = {{78, 6, true, 1, 16, 22050}, {84, 0, false, 2, 8, 11025}, {84, 3, true, 1, 8, 8000}};
  for (uint32_t i = 0; i < 3; ++i) {
    const EntryInfo e = entry_info(c, i);
    EXPECT_EQ(e.start, want[i].start) << i;
    EXPECT_EQ(e.length, want[i].length) << i;
    EXPECT_EQ(e.gets_file, want[i].gets_file) << i;
    EXPECT_TRUE(e.wave);
    EXPECT_EQ(e.format.channels, want[i].channels) << i;
    EXPECT_EQ(e.format.bits, want[i].bits) << i;
    EXPECT_EQ(e.format.sample_rate, want[i].rate) << i;
  }
  // The number is the entry's index from zero in three digits, so the empty entry 1 doesn't move
  // entry 2 up.
  EXPECT_EQ(entry_file_name(c, "SE", 2), "SE002.wav");
}

// The header length the front ends are told is the one written, for every
// format; an MLK entry is told to have none and gets none.
TEST(Entries, TheWaveHeaderToldIsTheHeaderWritten) {
  BlockCopy blocks;
  struct Case {
    const char* name;
    std::vector<uint8_t> bytes;
  } cases[] = {{"SE.WLK", signed_wlk()}, {"ONE.DAT", dat_of(1)}};
  for (const Case& c : cases) {
    MemoryArchive fp(c.bytes);
    ArchiveContents contents;
    read_contents(fp, c.name, contents);
    for (uint32_t i = 0; i < contents.dir->entry_count; ++i) {
      const EntryInfo e = entry_info(contents, i);
      ASSERT_TRUE(e.wave) << c.name << " " << i;
      MemoryOutput out;
      ASSERT_TRUE(write_entry_file(blocks, fp, contents, i, out));
      // This holds for the signed archive's empty entry too: write_entry_file doesn't skip it but
      // writes the header alone, so leaving it out is up to the caller, through gets_file.
      EXPECT_EQ(out.bytes.size(), e.format.header_bytes + e.length) << c.name << " " << i;
    }
  }
}

TEST(Entries, WaveFilesGetTheHeaderAndMidiFilesTheBytesAlone) {
  BlockCopy blocks;
  const std::vector<uint8_t> dat = dat_of(1);
  MemoryArchive dat_fp(dat);
  ArchiveContents d;
  read_contents(dat_fp, "A.DAT", d);
  MemoryOutput wave;
  ASSERT_TRUE(write_entry_file(blocks, dat_fp, d, 0, wave));
  // 44 header bytes and four of data. The data size sits at offset 40, so the comparison from
  // there covers size and data together.
  ASSERT_EQ(wave.bytes.size(), 48u);
  EXPECT_EQ(std::memcmp(wave.bytes.data(), "RIFF", 4), 0);
  EXPECT_EQ(std::vector<uint8_t>(wave.bytes.begin() + 40, wave.bytes.end()),
            (std::vector<uint8_t>{4, 0, 0, 0, 0x10, 0x20, 0x30, 0x40}));

  // MLK: one entry of 3 bytes at 10.
  MemoryArchive mlk_fp(archive_builder::archive(kMlk, kMlkLayout, {archive_builder::entry({0x4D, 0x54, 0x68})}).bytes);
  ArchiveContents m;
  read_contents(mlk_fp, "A.MLK", m);
  EXPECT_FALSE(entry_info(m, 0).wave);
  MemoryOutput midi;
  ASSERT_TRUE(write_entry_file(blocks, mlk_fp, m, 0, midi));
  EXPECT_EQ(midi.bytes, (std::vector<uint8_t>{0x4D, 0x54, 0x68}));

  MemoryOutput full(20);
  // Twenty is less than the 44 header bytes, so an output that fails before the data is reached
  // must be reported too.
  EXPECT_FALSE(write_entry_file(blocks, dat_fp, d, 0, full));
}

}  // namespace
}  // namespace wmd
