// wmdpack's MIDI check against the table the page's MIDI reader is held to.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "output/midi_check.h"
#include "unit/fakes.h"

namespace wmd {
namespace {

TEST(MidiCheck, TakesAndRefusesExactlyAsTheSharedTableSays) {
  // The source directory is compiled in, so the test finds the table from whatever directory it is
  // started in.
  std::ifstream table(WMDSPLIT_SOURCE_DIR "/tests/data/midi_structure.txt");
  ASSERT_TRUE(table) << "tests/data/midi_structure.txt";
  std::string line;
  bool saw_sound = false, saw_refused = false;
  while (std::getline(table, line)) {
    if (line.empty() || line[0] == '#') continue;
    std::istringstream words(line);
    std::string verdict, name, hex, word;
    words >> verdict >> name;
    while (words >> word) hex += word;
    std::vector<uint8_t> bytes;
    // The hex groups were joined first, so "4D 54" and "4D54" give the same two bytes. An odd last
    // digit is dropped.
    for (size_t i = 0; i + 1 < hex.size(); i += 2)
      bytes.push_back(static_cast<uint8_t>(std::stoi(hex.substr(i, 2), nullptr, 16)));
    testing::MemoryArchive file(bytes);
    EXPECT_EQ(is_standard_midi(file), verdict == "sound") << name;
    (verdict == "sound" ? saw_sound : saw_refused) = true;
  }
  // Without this, an empty table, or one with a single kind of verdict, would pass unnoticed.
  EXPECT_TRUE(saw_sound && saw_refused);
}

}  // namespace
}  // namespace wmd
