// Interrupted runs. A signal that stops the tool in the middle of an entry
// must take that entry's incomplete file with it, leave the files of earlier
// entries complete, and end the process by that same signal, so that a shell
// sees 128 + its number. The large entry lies in a sparse archive, so that
// several GiB cost nothing on disk; it stands at the output's page offset
// (the in-kernel copy) or off it (the buffered page copy).
//
// Under wine, SIGINT reaches the Windows tool as Ctrl-C, which its console
// control handler answers like the POSIX one, but with exit status 255.
// Windows has no SIGTERM or SIGHUP: wine ends the process on them at once,
// as TerminateProcess does, with no handler to run, so those cases skip.

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <fstream>
#include <thread>

#include "harness.h"

namespace e2e {
namespace {

// The large entry's length: the run is stopped long before its end.
constexpr uint32_t kHugeLength = 0xFFFF0000u;
// Its data starts here, or this far past the page offset of the output's
// data, which follows the 44-byte header.
constexpr uint32_t kPage = 4096;
constexpr uint32_t kWaveHeader = 44;

struct InterruptCase {
  const char* name;
  int signal;
  uint32_t misalignment;  // 0: at the output's page offset
};

void PrintTo(const InterruptCase& c, std::ostream* os) { *os << c.name; }

// Runs only on posix (Sigterm, Sighup): Windows has no such events.
// Runs only on posix, windows: DOS has no signals (DosBreak plays Ctrl-C in
// through INJECT.COM, and DosTest types it).
class Interrupted : public ToolTest, public ::testing::WithParamInterface<InterruptCase> {};

bool no_windows_event(int signal) { return windows_tool() && signal != SIGINT; }
constexpr const char* kNoWindowsEvent =
    "Windows knows no SIGTERM or SIGHUP: wine ends the tool at once, with no handler to run";

std::string read_file_head(const fs::path& p, size_t n) {
  std::ifstream in(p, std::ios::binary);
  std::string s(n, '\0');
  in.read(s.data(), static_cast<std::streamsize>(n));
  s.resize(static_cast<size_t>(in.gcount()));
  return s;
}

// Once the file exists and holds this much, the run is in the middle of it.
std::function<bool(const std::string&)> file_grown(const fs::path& p) {
  return [p](const std::string&) {
    struct stat st;
    return stat(p.c_str(), &st) == 0 && st.st_size > (1 << 20);
  };
}

TEST_P(Interrupted, InTheMiddleOfALargeEntryRemovesItsFileAndEndsBySignal) {
  const auto& c = GetParam();
  if (dos_tool())
    GTEST_SKIP() << "DOS has no signals; Signals/DosBreak plays Ctrl-C in through INJECT.COM, "
                    "and DosTest types it";
  if (no_windows_event(c.signal)) GTEST_SKIP() << kNoWindowsEvent;
  const uint32_t huge_start = 16 * kPage + kWaveHeader + c.misalignment;
  Entry small;
  small.data = pattern(1000, 3);
  Entry huge;
  huge.start = huge_start;
  huge.length = kHugeLength;
  Entry last;
  last.data = pattern(10, 4);
  Archive a = make_dat({small, huge, last});
  const fs::path archive = put("d/SND.DAT", a.bytes);
  fs::resize_file(archive, uint64_t{huge_start} + kHugeLength);

  Steering steer;
  steer.signal = c.signal;
  steer.when = file_grown(root() / "d" / "SND001.wav");
  RunResult r = run_tool({tool_path(archive)}, "", root(), steer);

  EXPECT_EQ(r.err, "");
  if (windows_tool()) {
    // A console control event ends a Windows process with status 255.
    EXPECT_TRUE(r.exited);
    EXPECT_EQ(r.status, 255);
  } else {
    EXPECT_FALSE(r.exited) << "exit status " << r.status;
    EXPECT_EQ(r.status, c.signal);
  }
  // Into a pipe the texts wait in the tool's buffer, which the signal
  // takes with it: what did arrive is the start of the run's texts.
  const std::string shown = text::banner() + text::kind_dat() + text::count_line(3) +
                            text::progress_header() + counters_upto(1);
  EXPECT_EQ(r.out, shown.substr(0, r.out.size())) << escape(r.out);
  // The archive alone is far too large to compare byte by byte; its size
  // and its directory show it untouched.
  std::vector<std::string> names;
  for (const auto& f : fs::directory_iterator(root() / "d")) names.push_back(f.path().filename());
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names, (std::vector<std::string>{"SND.DAT", "SND000.wav"}));
  EXPECT_EQ(fs::file_size(archive), uint64_t{huge_start} + kHugeLength);
  EXPECT_PRED_FORMAT2(same_bytes, expected_dat_wave(a, 0), read_file(root() / "d" / "SND000.wav"));
  std::string head = read_file_head(archive, a.bytes.size());
  EXPECT_PRED_FORMAT2(same_bytes, a.bytes, head);
}

INSTANTIATE_TEST_SUITE_P(
    Signals, Interrupted,
    ::testing::Values(InterruptCase{"SigintKernelCopy", SIGINT, 0},
                      InterruptCase{"SigtermKernelCopy", SIGTERM, 0},
                      InterruptCase{"SighupKernelCopy", SIGHUP, 0},
                      InterruptCase{"SigintPageCopy", SIGINT, 2048},
                      InterruptCase{"SigtermPageCopy", SIGTERM, 2048},
                      InterruptCase{"SighupPageCopy", SIGHUP, 2048}),
    [](const auto& info) { return std::string(info.param.name); });

// Stopped at a prompt, with no output file open: the run simply ends by the
// signal, and an earlier file of the same name is left alone.
// Runs only on posix: wine gives Ctrl-C at a prompt to nothing, and DOS has no
// signals.
class InterruptedAtPrompt : public ToolTest, public ::testing::WithParamInterface<int> {};

TEST_P(InterruptedAtPrompt, EndsBySignalAndTouchesNoFile) {
  // With no file open the Windows tool leaves Ctrl-C to the system's own
  // handling, which wine doesn't give a process without a console.
  if (windows_tool()) GTEST_SKIP() << "Ctrl-C with no file open is the system's own affair";
  if (dos_tool())
    GTEST_SKIP() << "DOS has no signals; Signals/DosBreak plays Ctrl-C in through INJECT.COM, "
                    "and DosTest types it";
  Entry e;
  e.data = pattern(300, 1);
  Archive a = make_dat({e, e});
  put("SND.DAT", a.bytes);
  put("B000.wav", "an earlier run's file");
  Tree before = snapshot(root());
  const std::string shown = text::banner() + text::path_prompt() + text::kind_dat() +
                            text::count_line(2) + text::base_prompt();

  Steering steer;
  steer.dialogue = {{text::path_prompt(), "SND.DAT\n"}, {shown, "B\n"}};
  steer.signal = GetParam();
  steer.when = [shown](const std::string& out) { return out == shown; };
  RunResult r = run_tool({}, "", root(), steer);

  EXPECT_EQ(r.err, "");
  EXPECT_FALSE(r.exited) << "exit status " << r.status;
  EXPECT_EQ(r.status, GetParam());
  EXPECT_PRED_FORMAT2(same_bytes, shown, r.out);
  EXPECT_PRED_FORMAT2(same_tree, before, snapshot(root()));
}

INSTANTIATE_TEST_SUITE_P(Signals, InterruptedAtPrompt, ::testing::Values(SIGINT, SIGTERM, SIGHUP),
                         [](const auto& info) {
                           return std::string(info.param == SIGINT    ? "Sigint"
                                              : info.param == SIGTERM ? "Sigterm"
                                                                      : "Sighup");
                         });

// A stop signal the tool was started with ignored (nohup, a background job)
// stays ignored. The signal comes while the first output, a FIFO, is open:
// by then the tool has set up its handling of the stop signals, and it
// can't finish before the FIFO is read.
// Runs only on posix: Windows passes on no ignored signals, and DOS has none.
class IgnoredSignal : public ToolTest, public ::testing::WithParamInterface<int> {};

TEST_P(IgnoredSignal, LeavesTheRunToComplete) {
  if (windows_tool()) GTEST_SKIP() << "Windows passes on no ignored signals";
  if (dos_tool()) GTEST_SKIP() << "no signal reaches a tool in DOSBox";
  const int sig = GetParam();
  Entry big;
  big.data = pattern(300000, 5);  // more than a pipe holds
  Entry small;
  small.data = pattern(100, 6);
  Archive a = make_dat({big, small});
  const fs::path archive = put("d/SND.DAT", a.bytes);
  const fs::path fifo = root() / "d" / "SND000.wav";
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);

  std::atomic<pid_t> tool{0};
  std::string first;
  std::thread reader([&] {
    // Returns once the tool has opened its first output.
    const int fd = open(fifo.c_str(), O_RDONLY);
    if (fd < 0) return;
    while (tool.load() == 0) std::this_thread::yield();
    kill(tool.load(), sig);
    char buf[65536];
    ssize_t got;
    while ((got = read(fd, buf, sizeof buf)) > 0) first.append(buf, static_cast<size_t>(got));
    close(fd);
  });
  Steering steer;
  steer.ignored = sig;
  steer.started = [&tool](pid_t pid) { tool = pid; };
  RunResult r = run_tool({tool_path(archive)}, "", root(), steer);
  // A tool that never opened the FIFO leaves the reader waiting: let it go.
  const int release = open(fifo.c_str(), O_WRONLY | O_NONBLOCK);
  if (release >= 0) close(release);
  reader.join();

  EXPECT_EQ(r.err, "");
  EXPECT_TRUE(r.exited) << "ended by signal " << r.status;
  EXPECT_EQ(r.status, 0);
  EXPECT_PRED_FORMAT2(same_bytes,
                      text::banner() + text::kind_dat() + text::count_line(2) +
                          text::progress_header() + counters_upto(2) + text::end_message(),
                      r.out);
  EXPECT_PRED_FORMAT2(same_bytes, expected_dat_wave(a, 0), first);
  EXPECT_PRED_FORMAT2(same_bytes, expected_dat_wave(a, 1), read_file(root() / "d" / "SND001.wav"));
}

INSTANTIATE_TEST_SUITE_P(Signals, IgnoredSignal, ::testing::Values(SIGINT, SIGTERM, SIGHUP),
                         [](const auto& info) {
                           return std::string(info.param == SIGINT    ? "Sigint"
                                              : info.param == SIGTERM ? "Sigterm"
                                                                      : "Sighup");
                         });

}  // namespace
}  // namespace e2e
