// Whether the run ends by waiting for a key: Windows closes a console window
// the moment the last program on it ends, which for a program started from
// Explorer (an archive dropped on it, a double-click) is this one.
#pragma once

namespace wmd {

struct ConsoleOwners {
  bool output_on_window = false;  // standard output is the console window
  bool input_on_window = false;   // standard input is its keyboard
  unsigned processes = 0;         // the processes attached to the console
};

// True when the window belongs to this run alone, so that it would close
// before its last line could be read.
bool pause_before_exit(const ConsoleOwners& owners);

}  // namespace wmd
