/*
 * Checks how an archive is classified in two steps. The file name alone gives the kind, as a
 * pointer to one of the shared kind constants or null. For a WLK, the first bytes of the content
 * then give the layout, read here through an ArchiveReader over an archive in memory. The last
 * test fixes how many entries each pair of kind and layout may hold.
 */
#include <gtest/gtest.h>

#include "archive/kind.h"
#include "fakes.h"
#include "text/messages.h"

namespace wmd {
namespace {

using testing::MemoryArchive;

struct KindCase {
  const char* filename;
  const ArchiveKind* kind;  // null: none of the six letters
  const char* message;
};

TEST(KindDecision, TheThirdByteFromTheEndDecides) {
  const KindCase cases[] = {
      {"BGM.WLK", &kWlk, text::kKindWlk},
      {"bgm.wlk", &kWlk, text::kKindWlk},
      {"bgm.Wlk", &kWlk, text::kKindWlk},
      {"bgm.wLK", &kWlk, text::kKindWlk},
      {"SE.MLK", &kMlk, text::kKindMlk},
      {"se.mlk", &kMlk, text::kKindMlk},
      {"VOICE.DAT", &kDat, text::kKindDat},
      {"voice.dat", &kDat, text::kKindDat},
      // Only that byte is looked at.
      {"VOICE.WAV", &kWlk, text::kKindWlk},
      {"SONG.MID", &kMlk, text::kKindMlk},
      {"README.DOC", &kDat, text::kKindDat},
      {"SEWLK", &kWlk, text::kKindWlk},
      {"D:\\V1.0\\ST.MLK", &kMlk, text::kKindMlk},
      {"WAV", &kWlk, text::kKindWlk},
      {"NOTES.TXT", nullptr, text::kUnknownKind},
      {"AB", nullptr, text::kUnknownKind},
      {"A", nullptr, text::kUnknownKind},
      {"", nullptr, text::kUnknownKind},
      {"X.\x83W", nullptr, text::kUnknownKind},
  };
  for (const KindCase& c : cases) {
    const ArchiveKind* kind = kind_of_name(c.filename);
    // This compares addresses, so kind_of_name must return the shared constant itself; an equal
    // copy would fail.
    EXPECT_EQ(kind, c.kind) << c.filename;
    // A null kind has no message to read, so the unknown-kind text stands in for it.
    EXPECT_STREQ(kind != nullptr ? kind->message : text::kUnknownKind, c.message) << c.filename;
  }
}

struct LayoutCase {
  std::vector<uint8_t> head;
  const ArchiveLayout* layout;
};

// The literal's bytes, embedded NULs included.
template <size_t N>
std::vector<uint8_t> bytes(const char (&s)[N]) {
  // N counts the literal's closing NUL, which is left off: "WLK" has N = 4 and gives 3 bytes. A
  // range is used because building from a C string would stop at the first embedded NUL.
  return std::vector<uint8_t>(s, s + N - 1);
}

// The variant byte is at offset 10, after the three letters and seven NULs. It counts only behind
// an exact upper-case "WLK": with "wlk" a 3 there still gives the plain layout.
TEST(WlkLayout, ExactWlkThenVariantByteThree) {
  const LayoutCase cases[] = {
      {bytes("WLK\0\0\0\0\0\0\0\x03"), &kExtendedWlk},
      {bytes("WLK\0\0\0\0\0\0\0\x02"), &kSignedWlk},
      {bytes("WLK\0\0\0\0\0\0\0\x04"), &kSignedWlk},
      {bytes("WLK\0\0\0\0\0\0\0\xFF"), &kSignedWlk},
      {bytes("WLK\0\0\0\0\0\0\0"), &kSignedWlk},  // ends before the variant byte
      {bytes("WLK"), &kSignedWlk},
      {bytes("wlk\0\0\0\0\0\0\0\x03"), &kPlainWlk},
      {bytes("WLX\0\0\0\0\0\0\0\x03"), &kPlainWlk},
      {bytes("XLK\0\0\0\0\0\0\0\x03"), &kPlainWlk},
      {bytes("WL"), &kPlainWlk},
      {{}, &kPlainWlk},
  };
  for (const LayoutCase& c : cases) {
    MemoryArchive archive(c.head);
    ArchiveReader reader(archive);
    EXPECT_STREQ(layout_of(kWlk, reader).name, c.layout->name)
        << "archive of " << c.head.size() << " bytes";
  }
}

// What a writer may put in: the table's capacity, or what the count field
// holds where that is less.
TEST(EntryLimit, TheTableOrTheCountFieldWhicheverIsLess) {
  EXPECT_EQ(entry_limit(kWlk, kPlainWlk), 999u);
  EXPECT_EQ(entry_limit(kWlk, kExtendedWlk), 999u);
  EXPECT_EQ(entry_limit(kDat, kDatLayout), 999u);
  // 255 is the most that an eight-bit count can hold.
  EXPECT_EQ(entry_limit(kMlk, kMlkLayout), 255u);
}

}  // namespace
}  // namespace wmd
