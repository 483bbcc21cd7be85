/*
 * Drives a private tmux server by running one short client process per action, all tied together
 * by the name in socket_. start() must come first, since typing and capturing act on the session
 * it creates. wait_until() then captures the screen repeatedly until the caller's condition holds.
 */
#include "tmux_pane.h"

#include <time.h>
#include <unistd.h>

#include <atomic>
#include <sstream>

namespace term {

namespace {

// Ten seconds in steps of 50 ms.
constexpr int kPolls = 200;
constexpr long kPollNanos = 50L * 1000 * 1000;

void pause_briefly() {
  timespec ts{0, kPollNanos};
  nanosleep(&ts, nullptr);
}

// The process id keeps parallel test processes apart, the serial the panes within one process.
std::string unique_socket() {
  static std::atomic<int> serial{0};
  return "wmdsplit-term-" + std::to_string(getpid()) + "-" +
         std::to_string(serial++);
}

Screen lines_of(const std::string& text) {
  Screen s;
  std::istringstream in(text);
  std::string line;
  while (std::getline(in, line)) {
    while (!line.empty() && line.back() == ' ') line.pop_back();
    s.push_back(line);
  }
  return s;
}

}  // namespace

// Without tmux the child's exec fails and it exits with 127, which reads as false here.
bool TmuxPane::available() {
  Outcome o = run_piped({"tmux", "-V"});
  return o.exited && o.status == 0;
}

TmuxPane::TmuxPane() : socket_(unique_socket()) {}

TmuxPane::~TmuxPane() { tmux({"kill-server"}); }

Outcome TmuxPane::tmux(const std::vector<std::string>& args) {
  // -u: the client and the server speak UTF-8, whatever the locale says;
  // -f /dev/null: no configuration of the user's gets in the way.
  std::vector<std::string> argv = {"tmux", "-u", "-L", socket_, "-f", "/dev/null"};
  argv.insert(argv.end(), args.begin(), args.end());
  return run_piped(argv);
}

bool TmuxPane::start(const std::vector<std::string>& argv, const fs::path& dir,
                     int cols, int rows) {
  // Each lone ";" separates tmux commands, so one client call does it all. The status line goes
  // off before the session exists, leaving the pane all its rows.
  std::vector<std::string> args = {
      "start-server", ";", "set-option", "-g", "status", "off", ";",
      "new-session", "-d", "-x", std::to_string(cols), "-y", std::to_string(rows),
      "-c", dir.string(), "--"};
  args.insert(args.end(), argv.begin(), argv.end());
  Outcome o = tmux(args);
  error_ = o.err;
  return o.exited && o.status == 0;
}

void TmuxPane::type(const std::string& text) { tmux({"send-keys", "-l", text}); }

// Separate from type(), where -l would send the word "Enter" as five letters.
void TmuxPane::enter() { tmux({"send-keys", "Enter"}); }

Screen TmuxPane::screen() { return lines_of(tmux({"capture-pane", "-p"}).out); }

bool TmuxPane::wait_until(const std::function<bool(const Screen&)>& ready,
                          Screen& last) {
  // On a time-out, last still holds the final screen tested, ready for the failure message.
  for (int i = 0; i < kPolls; ++i) {
    last = screen();
    if (ready(last)) return true;
    pause_briefly();
  }
  return false;
}

bool shows(const Screen& s, const std::string& text) {
  for (const auto& line : s) {
    if (line.find(text) != std::string::npos) return true;
  }
  return false;
}

std::string render(const Screen& s) {
  std::string r;
  for (size_t i = 0; i < s.size(); ++i) r += std::to_string(i) + "|" + s[i] + "\n";
  return r;
}

}  // namespace term
