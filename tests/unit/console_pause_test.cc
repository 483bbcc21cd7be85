// Windows closes a console window when the last program on it ends: the run
// waits for a key only when its window is its own, never in a shell's window
// or with a stream redirected.
#include "platform/console_pause.h"

#include <gtest/gtest.h>

namespace {

TEST(ConsolePause, OnlyAWindowOfThisRunAlone) {
  struct Case {
    const char* label;
    wmd::ConsoleOwners owners;
    bool pause;
  };
  const Case cases[] = {
      {"started from Explorer", {true, true, 1}, true},
      {"started from a shell", {true, true, 2}, false},
      {"a shell and a batch file", {true, true, 3}, false},
      {"output redirected", {false, true, 1}, false},
      {"input redirected", {true, false, 1}, false},
      {"no console at all", {false, false, 0}, false},
      {"process list unknown", {true, true, 0}, false},
  };
  for (const Case& c : cases) EXPECT_EQ(wmd::pause_before_exit(c.owners), c.pause) << c.label;
}

}  // namespace
