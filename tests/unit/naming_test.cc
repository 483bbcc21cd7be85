/*
 * Checks how an entry's output file is named and which entries get no file. A name is the
 * archive's base name, a number and the kind's extension; the number is the index padded to three
 * digits, and it is left out when the archive has one entry.
 */
#include <gtest/gtest.h>

#include "output/naming.h"

namespace wmd {
namespace {

TEST(OutputName, NumberedUnlessTheArchiveHasOneEntry) {
  // Three digits are a minimum: index 7 gives 007, while 1234 keeps its four digits.
  struct Case {
    const char* base;
    uint16_t entry_count;
    const ArchiveKind& kind;
    uint32_t index;
    const char* name;
  } cases[] = {
      {"ABCDE", 12, kWlk, 0, "ABCDE000.wav"},   {"ABCDE", 12, kWlk, 11, "ABCDE011.wav"},
      {"ABCDE", 150, kDat, 9, "ABCDE009.wav"},  {"ABCDE", 150, kDat, 10, "ABCDE010.wav"},
      {"ABCDE", 150, kDat, 99, "ABCDE099.wav"}, {"ABCDE", 150, kDat, 100, "ABCDE100.wav"},
      {"ABCDE", 999, kDat, 998, "ABCDE998.wav"}, {"SONG", 40, kMlk, 7, "SONG007.mid"},
      {"VOICE01", 1, kWlk, 0, "VOICE01.wav"},   {"TUNE", 1, kMlk, 0, "TUNE.mid"},
      {"", 3, kWlk, 1, "001.wav"},              {"", 1, kDat, 0, ".wav"},
      {"ABCDE", 1500, kDat, 1234, "ABCDE1234.wav"}, {"AB", 65535, kWlk, 65534, "AB65534.wav"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(output_name(c.base, c.index, c.entry_count, c.kind), c.name);
  }
}

TEST(SkipTest, OnlyWlkEntriesOfLengthZero) {
  // The third field is the length, the one value in which the two entries differ.
  const DirectoryEntry empty{0, 0, 0, 0};
  const DirectoryEntry one_byte{0, 0, 1, 0};
  EXPECT_TRUE(skip_entry(kWlk, empty));
  EXPECT_FALSE(skip_entry(kWlk, one_byte));
  EXPECT_FALSE(skip_entry(kMlk, empty));
  EXPECT_FALSE(skip_entry(kDat, empty));
}

}  // namespace
}  // namespace wmd
