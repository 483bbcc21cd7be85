// Starting the built tool and other programs as child processes for the
// terminal tests: on a pseudo-terminal of their own, or with their output
// caught in a pipe.
#pragma once

#include <filesystem>
#include <string>
#include <utility>
#include <vector>

namespace term {

namespace fs = std::filesystem;

// Locale variables to give a child: name and value. Every LANG, LANGUAGE,
// LOCPATH and LC_* variable of the test's own environment is dropped first,
// so that only these decide the child's locale.
using Env = std::vector<std::pair<std::string, std::string>>;

struct Outcome {
  std::string out;       // every byte the child wrote to standard output
  std::string err;       // every byte it wrote to standard error
  bool exited = false;   // false when it ended by a signal
  int status = -1;       // exit status when exited
};

// The wmdsplit binary under test.
std::string tool();

// Which of the child's standard streams are the terminal; the other one is
// a pipe (an input pipe that holds nothing, an output pipe that is caught).
enum class OnTerminal { both, input_only, output_only };

// Runs argv in cwd with standard input and output on a fresh
// pseudo-terminal (in its default modes: "\n" reaches the master as
// "\r\n") and standard error into a pipe, and collects everything until the
// child has ended. `out` holds what reached the terminal, or the output pipe
// with OnTerminal::input_only.
Outcome run_on_pty(const std::vector<std::string>& argv, const fs::path& cwd,
                   const Env& env, OnTerminal which = OnTerminal::both);

// Runs argv with standard input from /dev/null and both outputs caught.
Outcome run_piped(const std::vector<std::string>& argv, const Env& env = {});

// A fresh scratch directory, removed again by the destructor.
class ScratchDir {
 public:
  ScratchDir();
  ~ScratchDir();
  ScratchDir(const ScratchDir&) = delete;
  ScratchDir& operator=(const ScratchDir&) = delete;
  const fs::path& path() const { return path_; }

 private:
  fs::path path_;
};

}  // namespace term
