// One tmux pane on a private server, for watching the tool on a real
// terminal: type into it, read its screen, wait for what should appear.
#pragma once

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "child.h"

namespace term {

// The visible lines of a pane, trailing blanks removed.
using Screen = std::vector<std::string>;

class TmuxPane {
 public:
  // Whether a tmux client can be run at all.
  static bool available();

  // A server of its own on a socket no other test uses; nothing runs yet.
  TmuxPane();
  // Kills the server and whatever still runs in it.
  ~TmuxPane();
  TmuxPane(const TmuxPane&) = delete;
  TmuxPane& operator=(const TmuxPane&) = delete;

  // Starts a detached session of cols x rows whose pane runs argv in dir.
  // False (with the reason in error()) when tmux refused.
  bool start(const std::vector<std::string>& argv, const fs::path& dir,
             int cols, int rows);

  // Types text literally, or presses Enter.
  void type(const std::string& text);
  void enter();

  Screen screen();

  // Polls the screen until ready says yes or about ten seconds have passed;
  // returns the last screen seen, and whether it was ready.
  bool wait_until(const std::function<bool(const Screen&)>& ready, Screen& last);

  const std::string& error() const { return error_; }

 private:
  Outcome tmux(const std::vector<std::string>& args);
  std::string socket_;
  std::string error_;
};

// Whether any line of the screen contains text.
bool shows(const Screen& s, const std::string& text);

// The screen as text, for failure messages.
std::string render(const Screen& s);

}  // namespace term
