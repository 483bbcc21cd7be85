// The DOS command tail split into words, as DOS C runtimes split it.
#include "platform/dos/command_tail.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace wmd::dos {
namespace {

std::vector<std::string> split(std::string tail, int max = 8) {
  std::vector<char> text(tail.begin(), tail.end());
  text.push_back('\0');
  std::vector<char*> words(static_cast<size_t>(max));
  const int n = split_command_tail(text.data(), words.data(), max);
  return std::vector<std::string>(words.begin(), words.begin() + n);
}

TEST(CommandTail, SplitsAtBlanksAndGroupsInQuotes) {
  struct Case {
    std::string tail;
    std::vector<std::string> words;
  };
  const Case cases[] = {
      {"", {}},
      {"   \t ", {}},
      {" BGM.WLK", {"BGM.WLK"}},
      {" C:\\SOUND\\BGM.WLK MORE", {"C:\\SOUND\\BGM.WLK", "MORE"}},
      {"\tA\tB ", {"A", "B"}},
      {" \"MY SOUND.WLK\"", {"MY SOUND.WLK"}},
      {" A\"B C\"D E", {"AB CD", "E"}},
      // An empty pair of quotes is an empty word: the argument is there.
      {" \"\"", {""}},
      {" \"OPEN TO THE END", {"OPEN TO THE END"}},
  };
  for (const Case& c : cases) EXPECT_EQ(split(c.tail), c.words) << '"' << c.tail << '"';
}

TEST(CommandTail, StopsAtMax) {
  EXPECT_EQ(split(" A B C", 2), (std::vector<std::string>{"A", "B"}));
}

}  // namespace
}  // namespace wmd::dos
