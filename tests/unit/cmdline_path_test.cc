#include <gtest/gtest.h>

#include "output/naming.h"
#include "run/cmdline_path.h"

namespace wmd {
namespace {

constexpr PathRules kDrivesAndBackslash{true, true};
constexpr PathRules kSlashOnly{false, false};

struct PathCase {
  const char* path;
  uint16_t entry_count;
  const char* directory;  // null: unchanged
  char drive;             // 0: unchanged
  const char* base;
};

// Paths with drive letters and backslashes, where both mean something.
TEST(ArgumentPath, DrivesAndBackslashes) {
  const PathCase cases[] = {
      {"C:\\SOUND\\BGM.WLK", 12, "C:\\SOUND", 'C', "BGM"},
      {"C:\\SOUND\\BGM.WLK", 1, "C:\\SOUND", 'C', "BGM"},
      {"D:\\DATA\\VOICES.DAT", 30, "D:\\DATA", 'D', "VOICE"},
      {"D:\\DATA\\VOICES.DAT", 1, "D:\\DATA", 'D', "VOICES"},
      {"D:\\DATA\\SOUND.DAT", 30, "D:\\DATA", 'D', "SOUND"},
      {"a:\\SE.MLK", 40, "a:\\", 'A', "SE"},
      {"\\SND\\ABCDEFGH.WLK", 5, "\\SND", 0, "ABCDE"},
      {"\\ABCDEFGH.WLK", 1, "\\", 0, "ABCDEFGH"},
      {"SND\\BGM.WLK", 2, "SND", 0, "BGM"},
      {"BGM.WLK", 3, nullptr, 0, "BGM"},
      {"C:BGM.WLK", 2, nullptr, 'C', "C:BGM"},
      {"C:\\BGM.WLK", 2, "C:\\", 'C', "BGM"},
      {"..\\BGM.WLK", 2, "..", 0, "BGM"},
      {"C:/SND/BGM.WLK", 2, "C:/SND", 'C', "BGM"},
      // 0x5C as the second byte of a double-byte character still separates.
      {"\x83\x5C\x42GM.WLK", 2, "\x83", 0, "BGM"},
  };
  for (const PathCase& c : cases) {
    auto dir = directory_text(c.path, kDrivesAndBackslash);
    if (c.directory) {
      ASSERT_TRUE(dir.has_value()) << c.path;
      EXPECT_EQ(*dir, c.directory) << c.path;
    } else {
      EXPECT_FALSE(dir.has_value()) << c.path;
    }
    // A drive is selected only after a directory change.
    auto drive = drive_of(c.path, kDrivesAndBackslash);
    EXPECT_EQ(drive.value_or(0), static_cast<unsigned char>(c.drive)) << c.path;
    EXPECT_EQ(base_name(c.path, c.entry_count, kDrivesAndBackslash), c.base) << c.path;
  }
}

// POSIX paths: '/' separates, a backslash is part of a name, no drives.
TEST(ArgumentPath, SlashesOnly) {
  const PathCase cases[] = {
      {"/snd/BGM.WLK", 12, "/snd", 0, "BGM"},
      {"/BGM.WLK", 1, "/", 0, "BGM"},
      {"snd/sub/VOICES.DAT", 30, "snd/sub", 0, "VOICE"},
      {"../BGM.WLK", 2, "..", 0, "BGM"},
      {"BGM.WLK", 3, nullptr, 0, "BGM"},
      {"C:BGM.WLK", 2, nullptr, 0, "C:BGM"},
      {"a\\b.WLK", 2, nullptr, 0, "a\\b"},
  };
  for (const PathCase& c : cases) {
    auto dir = directory_text(c.path, kSlashOnly);
    if (c.directory) {
      ASSERT_TRUE(dir.has_value()) << c.path;
      EXPECT_EQ(*dir, c.directory) << c.path;
    } else {
      EXPECT_FALSE(dir.has_value()) << c.path;
    }
    EXPECT_FALSE(drive_of(c.path, kSlashOnly).has_value()) << c.path;
    EXPECT_EQ(base_name(c.path, c.entry_count, kSlashOnly), c.base) << c.path;
  }
}

TEST(BaseName, LengthRules) {
  struct Case {
    const char* name;
    uint16_t entry_count;
    const char* base;
  } cases[] = {
      {"SOUND.DAT", 30, "SOUND"},    // 9 bytes: the extension goes
      {"SOUNDS.DAT", 30, "SOUND"},   // 10 bytes: the first five stay
      {"SOUNDS.DAT", 1, "SOUNDS"},
      {"ABCDEFGH.WLK", 0, "ABCDE"},  // no entries: as for several
      {"ABCDEFGH.WLK", 1, "ABCDEFGH"},
      {"SWLK", 2, ""},
      {"SEWLK", 2, "S"},
      {"WLK", 2, ""},  // shorter than an extension
      {"W", 1, ""},
      {"", 1, ""},
      {"ABCDEFGHIJKLMN.WLK", 1, "ABCDEFGHIJKLMN"},  // 14 bytes fit
      {"ABCDEFGHIJKLMNOPQ.WLK", 1, "ABCDEFGHIJKLMN"},  // cut to 14
  };
  for (const auto& c : cases) {
    EXPECT_EQ(base_name(c.name, c.entry_count, kSlashOnly), c.base) << c.name << " " << c.entry_count;
  }
}

}  // namespace
}  // namespace wmd
