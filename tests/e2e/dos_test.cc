// What holds on DOS alone (WMDSPLIT_PATHS=dos): names DOS shortens to 8.3,
// and Ctrl-C, which no one can type into a headless DOSBox.

#include <cstdlib>

#include "harness.h"

namespace e2e {
namespace {

// ---------------------------------------------------------------------------
// Names beyond 8.3: DOS cuts each part of a name to its 8.3 length, silently,
// both when it opens the archive and when it creates an output file.

// Runs only on dos: 8.3 names are DOS's alone.
class DosNames : public ToolTest {
 protected:
  void SetUp() override {
    ToolTest::SetUp();
    if (!dos_tool()) GTEST_SKIP() << "8.3 names are DOS's alone (WMDSPLIT_PATHS=dos)";
  }
};

// ABCDEFGHIJ.WLK opens ABCDEFGH.WLK; its one entry's base name keeps all ten
// bytes, and DOS stores ABCDEFGHIJ.wav as ABCDEFGH.WAV.
TEST_F(DosNames, ALongBaseNameIsCutByDos) {
  Archive a = make_wlk({Entry{pattern(300, 2), 0x8000, 11025, {}, {}}});
  put("ABCDEFGH.WLK", a.bytes);
  Tree before = snapshot(root());

  RunResult r = run_args({tool_path(root() / "ABCDEFGHIJ.WLK")}, root());
  expect_outcome(r,
                 text::banner() + text::kind_wlk() + text::count_line(1) +
                     text::progress_header() + text::counter(1) + text::end_message(),
                 0, with(before, {{"ABCDEFGH.WAV", file_node(expected_wlk_wave(a, 0))}}));
}

// VOICEDATA.WAV opens VOICEDAT.WAV, whose output name VOICEDATA.wav DOS
// would store as VOICEDAT.WAV: the archive itself, which is never emptied.
TEST_F(DosNames, TheGuardSeesThroughTheCut) {
  Archive a = make_wlk({Entry{pattern(300, 2), 0, 22050, {}, {}}});
  put("VOICEDAT.WAV", a.bytes);
  Tree before = snapshot(root());

  RunResult r = run_args({tool_path(root() / "VOICEDATA.WAV")}, root());
  expect_outcome(r,
                 text::banner() + text::kind_wlk() + text::count_line(1) +
                     text::progress_header() + text::cant_create(),
                 255, before);
}

// ---------------------------------------------------------------------------
// Ctrl-C while a file is being written: the run goes through BREAKIN.COM
// (tests/dos/break_in.cc), which raises int 23h just before the tool's Nth
// write to a file, as DOS does when it sees Ctrl-C during a call. The
// incomplete file must go, the files of earlier entries stay complete, and
// the run ends with 255.

struct BreakCase {
  const char* name;
  unsigned write;     // the write to a file that Ctrl-C comes before
  unsigned complete;  // entries whose files are complete by then
};

void PrintTo(const BreakCase& c, std::ostream* os) { *os << c.name; }

// Runs only on dos: int 23h and BREAKIN.COM are DOS's alone.
class DosBreak : public ToolTest, public ::testing::WithParamInterface<BreakCase> {
 protected:
  void TearDown() override {
    unsetenv("WMDSPLIT_DOS_BREAK_AT");
    ToolTest::TearDown();
  }
};

TEST_P(DosBreak, RemovesTheFileBeingWrittenAndEndsWith255) {
  if (!dos_tool()) GTEST_SKIP() << "int 23h is DOS's alone (WMDSPLIT_PATHS=dos)";
  const BreakCase& c = GetParam();
  // The second entry takes many writes: Ctrl-C comes in the middle of it.
  Entry small, large, last;
  small.data = pattern(1000, 3);
  large.data = pattern(1 << 20, 5);
  last.data = pattern(10, 4);
  Archive a = make_dat({small, large, last});
  put("SND.DAT", a.bytes);
  Split s = expected_split(a, Kind::dat, "SND");
  Tree before = snapshot(root());

  setenv("WMDSPLIT_DOS_BREAK_AT", std::to_string(c.write).c_str(), 1);
  RunResult r = run_args({tool_path(root() / "SND.DAT")}, root());

  Tree after = before;
  for (unsigned i = 0; i < c.complete; ++i)
    after[s.names[i]] = s.files.at(s.names[i]);
  // Nothing is held back on DOS: every text before the break is there.
  expect_outcome(r,
                 text::banner() + text::kind_dat() + text::count_line(3) +
                     text::progress_header() + counters_upto(c.complete),
                 255, after);
}

INSTANTIATE_TEST_SUITE_P(
    Signals, DosBreak,
    ::testing::Values(BreakCase{"AtTheFirstWrite", 1, 0},
                      BreakCase{"InTheMiddleOfALargeEntry", 10, 1}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace e2e
