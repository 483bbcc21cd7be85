#include <gtest/gtest.h>

#include "fakes.h"
#include "run/console_input.h"

namespace wmd {
namespace {

using testing::ScriptedConsole;

TEST(ReadWord, WidthsAndWhiteSpace) {
  struct Case {
    const char* input;
    size_t width;
    const char* word;
    const char* rest;
  } cases[] = {
      {"BGM.WLK ABC\n", 100, "BGM.WLK", " ABC\n"},
      {"\n\n  \t BGM.WLK\n", 100, "BGM.WLK", "\n"},
      {"SOUNDFX\n", 5, "SOUND", "FX\n"},
      {"VOICEDATA\n", 8, "VOICEDAT", "A\n"},
      {"ABCDE\n", 5, "ABCDE", "\n"},
      {"AB", 5, "AB", ""},  // input ends inside the word
      {"", 5, "", ""},
      {" \n \r\n", 5, "", ""},
      // Bytes of double-byte characters are never white space.
      {"\x83\x40\x83\x41\x83\x42 x", 5, "\x83\x40\x83\x41\x83", "\x42 x"},
      {"a\vb", 5, "a", "\vb"},
  };
  for (const auto& c : cases) {
    ScriptedConsole con(c.input);
    EXPECT_EQ(read_word(con, c.width), c.word) << c.input;
    EXPECT_EQ(con.rest(), c.rest) << c.input;
  }
}

// A NUL typed inside a word ends the text, as in a C buffer, but the read
// still takes the whole word up to its width.
TEST(ReadWord, ANulEndsTheTextNotTheWord) {
  using namespace std::string_literals;
  struct Case {
    std::string input;
    size_t width;
    std::string word;
    std::string rest;
  } cases[] = {
      {"TU\0X\n"s, 8, "TU", "\n"},
      {"\0ABC DE"s, 5, "", " DE"},
      {"AB\0CDEFG"s, 5, "AB", "EFG"},
      {"ABCDE\0F"s, 5, "ABCDE", "\0F"s},
      {"BGM.WLK\0.MLK x"s, 100, "BGM.WLK", " x"},
  };
  for (const auto& c : cases) {
    ScriptedConsole con(c.input);
    EXPECT_EQ(read_word(con, c.width), c.word) << c.input;
    EXPECT_EQ(con.rest(), c.rest) << c.input;
  }
}

TEST(ReadWord, TheRestOfALineFeedsTheNextRead) {
  ScriptedConsole con("BGM.WLK ABC\n");
  EXPECT_EQ(read_word(con, 100), "BGM.WLK");
  EXPECT_EQ(read_word(con, 5), "ABC");
  EXPECT_EQ(read_word(con, 5), "");
}

}  // namespace
}  // namespace wmd
