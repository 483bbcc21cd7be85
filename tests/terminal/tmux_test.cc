// The tool on a real terminal: a tmux pane in a UTF-8 locale, typed into
// with send-keys and read back with capture-pane. The screen must be
// cleared, every text must read as Japanese, and the progress line must count
// in place under its caption with the end message below it.
#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fstream>
#include <optional>

#include <gtest/gtest.h>

#include "child.h"
#include "fixture.h"
#include "support/cannot_set_up.h"
#include "tmux_pane.h"
#include "wording.h"

namespace term {
namespace {

constexpr int kCols = 100, kRows = 30;

// Lines put on the pane before the tool starts; clearing must remove them.
const char* const kJunk = "JUNK BEFORE THE TOOL";

// Runs in the pane: shows the junk, waits for Enter, runs the tool in the
// UTF-8 locale, and records its exit status in a file while the pane stays
// open (its screen untouched) to be read.
const char* const kLauncher =
    "status=$1; shift; "
    "printf '%s 1\\n%s 2\\n%s 3\\n' \"$JUNK\" \"$JUNK\" \"$JUNK\"; read go; "
    "env LANG=C.UTF-8 LC_ALL=C.UTF-8 \"$@\"; "
    "echo $? > \"$status.part\"; mv \"$status.part\" \"$status\"; "
    "exec sleep 600";

class OnTerminal : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!TmuxPane::available()) CANNOT_SET_UP("tmux is not installed");
    work_ = scratch_.path() / "work";
    fs::create_directories(work_);
  }

  // Starts the tool with args in the work directory, once the junk it must
  // clear away stands on the pane.
  void launch(const std::vector<std::string>& args) {
    std::vector<std::string> argv = {"env", std::string("JUNK=") + kJunk,
                                     "sh", "-c", kLauncher, "sh", status_path()};
    argv.push_back(tool());
    argv.insert(argv.end(), args.begin(), args.end());
    ASSERT_TRUE(pane_.start(argv, work_, kCols, kRows)) << pane_.error();
    Screen s;
    ASSERT_TRUE(pane_.wait_until(
        [](const Screen& sc) { return shows(sc, std::string(kJunk) + " 3"); }, s))
        << render(s);
    pane_.enter();
  }

  // Waits for the screen to show text; fails the test if it never does.
  Screen wait_for(const std::string& text) {
    Screen s;
    EXPECT_TRUE(pane_.wait_until([&](const Screen& sc) { return shows(sc, text); }, s))
        << "never shown: " << text << "\n" << render(s);
    return s;
  }

  // The tool's exit status, once it has ended (bounded wait).
  std::optional<int> exit_status() {
    std::optional<int> status;
    Screen s;
    pane_.wait_until(
        [&](const Screen&) {
          std::ifstream f(status_path());
          int v;
          if (f >> v) status = v;
          return status.has_value();
        },
        s);
    return status;
  }

  // The whole pane as it must read: these lines from the top, blank below.
  static Screen padded(Screen lines) {
    lines.resize(kRows);
    return lines;
  }

  std::string status_path() const { return (scratch_.path() / "status").string(); }

  ScratchDir scratch_;
  fs::path work_;
  TmuxPane pane_;
};

void expect_screen(const Screen& expected, const Screen& actual) {
  EXPECT_EQ(expected, actual) << "expected:\n" << render(expected)
                              << "actual:\n" << render(actual);
}

void expect_waves(const fs::path& dir, const std::string& base, unsigned count) {
  for (unsigned i = 0; i < count; ++i) {
    char num[8];
    snprintf(num, sizeof num, "%03u", i);
    const fs::path p = dir / (base + (count == 1 ? "" : num) + ".wav");
    ASSERT_TRUE(fs::exists(p)) << p;
    EXPECT_EQ(fs::file_size(p), wave_size(i)) << p;
  }
}

// ---------------------------------------------------------------------------
// Interactive mode: the path and the base name typed at their prompts.

struct TypedCase {
  const char* label;
  unsigned entries;
  std::string typed_base;
  Screen base_prompt;      // the lines of the prompt for the base name
  std::string base;        // the base name the files get
};

std::ostream& operator<<(std::ostream& os, const TypedCase& c) {
  return os << c.label;
}

class TypedOnTerminal : public OnTerminal,
                        public ::testing::WithParamInterface<TypedCase> {};

TEST_P(TypedOnTerminal, DialogueReadsAsJapanese) {
  const TypedCase& c = GetParam();
  write_file((work_ / "BGM.WLK").string(), plain_wlk(c.entries));
  launch({});
  wait_for(says::kPathPrompt);
  pane_.type("BGM.WLK");
  pane_.enter();
  wait_for(c.base_prompt.back());
  pane_.type(c.typed_base);
  pane_.enter();
  ASSERT_EQ(exit_status(), 0);

  Screen expected = {says::kBanner, "", says::kPathPrompt, ">BGM.WLK",
                     says::kKindWlk, says::count_line(c.entries)};
  expected.insert(expected.end(), c.base_prompt.begin(), c.base_prompt.end());
  expected.insert(expected.end(),
                  {">" + c.typed_base, "", says::kCaption,
                   says::progress(c.entries), "", says::kEnd});
  expect_screen(padded(expected), pane_.screen());
  expect_waves(work_, c.base, c.entries);
}

INSTANTIATE_TEST_SUITE_P(
    Terminal, TypedOnTerminal,
    ::testing::Values(
        TypedCase{"TwelveEntries", 12, "BGM", {says::kBasePrompt}, "BGM"},
        TypedCase{"OneEntry", 1, "VOICE01", {says::kSinglePrompt1, says::kSinglePrompt2},
                  "VOICE01"}),
    [](const auto& info) { return std::string(info.param.label); });

// ---------------------------------------------------------------------------
// Argument mode: no prompt; the output lands beside the archive.

TEST_F(OnTerminal, ArgumentModeCountsInPlaceUnderTheCaption) {
  // 120 entries: three digits reach the caption without touching it.
  fs::create_directories(work_ / "snd");
  write_file((work_ / "snd/SE.WLK").string(), plain_wlk(120));
  launch({"snd/SE.WLK"});
  ASSERT_EQ(exit_status(), 0);
  expect_screen(padded({says::kBanner, "", says::kKindWlk, says::count_line(120), "",
                        says::kCaption, says::progress(120), "", says::kEnd}),
                pane_.screen());
  expect_waves(work_ / "snd", "SE", 120);
}

TEST_F(OnTerminal, FailureMessageReadsAsJapanese) {
  launch({"NONE.WLK"});
  ASSERT_EQ(exit_status(), 255);
  expect_screen(padded({says::kBanner, "", says::kNotFound}), pane_.screen());
}

// Reads a FIFO to its end, for at most about ten seconds.
std::optional<std::string> drain_fifo(const fs::path& p) {
  int fd = open(p.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return std::nullopt;
  std::string data;
  char buf[4096];
  for (int i = 0; i < 200; ++i) {
    pollfd pfd{fd, POLLIN, 0};
    if (poll(&pfd, 1, 50) <= 0) continue;
    ssize_t got = read(fd, buf, sizeof buf);
    if (got > 0) data.append(buf, static_cast<size_t>(got));
    if (got == 0) {
      close(fd);
      return data;
    }
  }
  close(fd);
  return std::nullopt;
}

// The tool is held while it opens the output of entry 4, a FIFO nobody
// reads yet: the counter of entry 3 must already be on the screen.
TEST_F(OnTerminal, EachCounterShowsTheMomentItIsWritten) {
  write_file((work_ / "HOLD.WLK").string(), plain_wlk(10));
  ASSERT_EQ(mkfifo((work_ / "HOLD004.wav").c_str(), 0600), 0);
  launch({"HOLD.WLK"});

  Screen held = wait_for(says::progress(4));
  EXPECT_FALSE(shows(held, says::kEnd)) << render(held);
  EXPECT_FALSE(fs::exists(status_path())) << "the tool was not held";

  std::optional<std::string> wave = drain_fifo(work_ / "HOLD004.wav");
  ASSERT_TRUE(wave.has_value()) << "entry 4 never arrived";
  EXPECT_EQ(wave->size(), wave_size(4));
  ASSERT_EQ(exit_status(), 0);
  Screen done = pane_.screen();
  // The same line has gone on counting; the end message stands below it.
  expect_screen(padded({says::kBanner, "", says::kKindWlk, says::count_line(10), "",
                        says::kCaption, says::progress(10), "", says::kEnd}),
                done);
  ASSERT_GE(held.size(), 7u);
  EXPECT_EQ(held[6], says::progress(4));
}

}  // namespace
}  // namespace term
