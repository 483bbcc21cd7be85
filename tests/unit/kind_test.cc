#include <gtest/gtest.h>

#include "archive/kind.h"
#include "fakes.h"
#include "text/messages.h"

namespace wmd {
namespace {

using testing::MemoryArchive;

struct KindCase {
  const char* filename;
  uint8_t wlml;
  const char* message;
};

TEST(KindDecision, TheThirdByteFromTheEndDecides) {
  const KindCase cases[] = {
      {"BGM.WLK", kWlk, text::kKindWlkUpper},
      {"bgm.wlk", kWlk, text::kKindWlkLower},
      {"bgm.Wlk", kWlk, text::kKindWlkUpper},
      {"bgm.wLK", kWlk, text::kKindWlkLower},
      {"SE.MLK", kMlk, text::kKindMlkUpper},
      {"se.mlk", kMlk, text::kKindMlkLower},
      {"VOICE.DAT", kDat, text::kKindDatUpper},
      {"voice.dat", kDat, text::kKindDatLower},
      // Only that byte is looked at.
      {"VOICE.WAV", kWlk, text::kKindWlkUpper},
      {"SONG.MID", kMlk, text::kKindMlkUpper},
      {"README.DOC", kDat, text::kKindDatUpper},
      {"SEWLK", kWlk, text::kKindWlkUpper},
      {"D:\\V1.0\\ST.MLK", kMlk, text::kKindMlkUpper},
      {"WAV", kWlk, text::kKindWlkUpper},
      {"NOTES.TXT", 0, text::kUnknownKind},
      {"AB", 0, text::kUnknownKind},
      {"A", 0, text::kUnknownKind},
      {"", 0, text::kUnknownKind},
      {"X.\x83W", 0, text::kUnknownKind},
  };
  for (const KindCase& c : cases) {
    KindDecision d = decide_kind(c.filename);
    EXPECT_EQ(d.wlml, c.wlml) << c.filename;
    EXPECT_STREQ(d.message, c.message) << c.filename;
  }
}

struct SignatureCase {
  std::vector<uint8_t> head;
  uint8_t flag1, flag2;
};

// The literal's bytes, embedded NULs included.
template <size_t N>
std::vector<uint8_t> bytes(const char (&s)[N]) {
  return std::vector<uint8_t>(s, s + N - 1);
}

TEST(SignatureTest, ExactWlkThenVariantByteThree) {
  const SignatureCase cases[] = {
      {bytes("WLK\0\0\0\0\0\0\0\x03"), 1, 1},
      {bytes("WLK\0\0\0\0\0\0\0\x02"), 1, 0},
      {bytes("WLK\0\0\0\0\0\0\0\x04"), 1, 0},
      {bytes("WLK\0\0\0\0\0\0\0\xFF"), 1, 0},
      {bytes("WLK\0\0\0\0\0\0\0"), 1, 0},  // ends before the variant byte
      {bytes("WLK"), 1, 0},
      {bytes("wlk\0\0\0\0\0\0\0\x03"), 0, 0},
      {bytes("WLX\0\0\0\0\0\0\0\x03"), 0, 0},
      {bytes("XLK\0\0\0\0\0\0\0\x03"), 0, 0},
      {bytes("WL"), 0, 0},
      {{}, 0, 0},
  };
  for (const SignatureCase& c : cases) {
    MemoryArchive archive(c.head);
    ArchiveReader reader(archive);
    Signature s = test_signature(reader);
    EXPECT_EQ(s.flag1, c.flag1) << "archive of " << c.head.size() << " bytes";
    EXPECT_EQ(s.flag2, c.flag2) << "archive of " << c.head.size() << " bytes";
  }
}

}  // namespace
}  // namespace wmd
