// What holds on DOS alone (WMDSPLIT_PATHS=dos): names DOS shortens to 8.3,
// Ctrl-C, critical errors, a second drive letter for one directory, little
// memory, an old DOS, and typing at the console. tests/dos/run-in-dosbox
// sets each up (its WMDSPLIT_DOS_* settings): INJECT.COM plays in what no
// headless DOSBox can, and keys are typed into a DOSBox window on an X
// server of the run's own.

#include <cstdlib>
#include <string>
#include <vector>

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

// Paths near the 99 bytes the DOS edition takes, though every part of a DOS
// name is 8.3: "." parts make a path of any length that names a file near
// the root. At 99 bytes it is split, at 100 the tool refuses it as not
// found, whatever DOS would make of it.

struct DosPathCase {
  const char* name;
  bool typed;
  size_t bytes;
};

void PrintTo(const DosPathCase& c, std::ostream* os) { *os << c.name; }

class DosLongPath : public DosNames, public ::testing::WithParamInterface<DosPathCase> {};

TEST_P(DosLongPath, IsTakenUpTo99Bytes) {
  const DosPathCase& c = GetParam();
  // Debian's DOSBox finds no file by a path of 80 bytes or more (its DOS
  // parses at most 79), so only DOSBox-X reaches the tool's own limit.
  if (!dos_drive_in_memory()) GTEST_SKIP() << "Debian's DOSBox takes paths of at most 79 bytes";
  const std::string file = c.bytes % 2 == 0 ? "SEX1.WLK" : "SE1.WLK";
  std::string path;
  while (path.size() + file.size() < c.bytes) path += ".\\";
  path += file;
  ASSERT_EQ(path.size(), c.bytes);
  Archive a = make_wlk({Entry{pattern(300, 2)}, Entry{pattern(40, 7)}});
  put(file, a.bytes);
  Tree before = snapshot(root());

  RunResult r = c.typed ? run_typed(path + "\nLONG\n", root()) : run_args({path}, root());
  const std::string prompt = c.typed ? text::path_prompt() : "";
  if (c.bytes > 99) {
    expect_outcome(r, text::banner() + prompt + text::not_found(), 255, before);
    return;
  }
  Split s = expected_split(a, Kind::wlk, c.typed ? "LONG" : file.substr(0, file.find('.')));
  expect_outcome(r,
                 text::banner() + prompt + text::kind_wlk() + text::count_line(2) +
                     (c.typed ? text::base_prompt() : "") + text::progress_header() + s.counters +
                     text::end_message(),
                 0, with(before, s.files));
}

INSTANTIATE_TEST_SUITE_P(E2E, DosLongPath,
                         ::testing::Values(DosPathCase{"ArgumentOf99Bytes", false, 99},
                                           DosPathCase{"ArgumentOf100Bytes", false, 100},
                                           DosPathCase{"TypedOf99Bytes", true, 99},
                                           DosPathCase{"TypedOf100Bytes", true, 100}),
                         [](const auto& info) { return std::string(info.param.name); });

// ---------------------------------------------------------------------------
// Ctrl-C while a file is being created, written or closed: the run goes
// through INJECT.COM (tests/dos/inject.cc), which raises int 23h just before
// the tool's Nth call of that kind, as DOS does when it sees Ctrl-C during a
// call. The incomplete file must go, the files of earlier entries stay
// complete, and the run ends with 255.

// Runs only on dos: INJECT.COM, drive letters, DOS versions and DOSBox's
// window are DOS's alone. set() gives run-in-dosbox a setting for the test.
class DosTest : public ToolTest {
 protected:
  void SetUp() override {
    ToolTest::SetUp();
    if (!dos_tool()) GTEST_SKIP() << "DOS's alone (WMDSPLIT_PATHS=dos)";
  }
  void TearDown() override {
    for (const std::string& name : set_) unsetenv(name.c_str());
    ToolTest::TearDown();
  }
  void set(const std::string& name, const std::string& value) {
    setenv(name.c_str(), value.c_str(), 1);
    set_.push_back(name);
  }

 private:
  std::vector<std::string> set_;
};

struct BreakCase {
  const char* name;
  const char* events;  // INJECT.COM's
  unsigned complete;   // entries whose files are complete by then
  unsigned counted;    // entries whose counters were printed
  bool closed = false;  // whether the closing text was printed
};

void PrintTo(const BreakCase& c, std::ostream* os) { *os << c.name; }

class DosBreak : public DosTest, public ::testing::WithParamInterface<BreakCase> {};

TEST_P(DosBreak, RemovesTheFileBeingWrittenAndEndsWith255) {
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

  set("WMDSPLIT_DOS_INJECT", c.events);
  RunResult r = run_args({tool_path(root() / "SND.DAT")}, root());

  Tree after = before;
  for (unsigned i = 0; i < c.complete; ++i)
    after[s.names[i]] = s.files.at(s.names[i]);
  // Nothing is held back on DOS: every text before the break is there.
  expect_outcome(r,
                 text::banner() + text::kind_dat() + text::count_line(3) +
                     text::progress_header() + counters_upto(c.counted) +
                     (c.closed ? text::end_message() : ""),
                 255, after);
}

INSTANTIATE_TEST_SUITE_P(
    Signals, DosBreak,
    ::testing::Values(BreakCase{"AtTheFirstWrite", "W1", 0, 0},
                      BreakCase{"InTheMiddleOfALargeEntry", "W10", 1, 1},
                      BreakCase{"WhileTheFirstFileIsCreated", "C1", 0, 0},
                      BreakCase{"WhileTheSecondFileIsCreated", "C2", 1, 1},
                      // A file closed complete stays, without its counter.
                      BreakCase{"WhileTheFirstFileIsClosed", "L1", 1, 0},
                      BreakCase{"WhileTheSecondFileIsClosed", "L2", 2, 1},
                      // Between two files (at the second counter): no file
                      // is incomplete, and the run still ends with 255, not
                      // with DOS's own status. The counter's write goes on,
                      // as every call int 23h interrupts does.
                      BreakCase{"BetweenTwoFiles", "O7", 2, 2},
                      // At the last counter and at the closing text, once
                      // every file is complete: the files stay, and the run
                      // still ends with 255.
                      BreakCase{"AtTheLastCounter", "O8", 3, 3},
                      BreakCase{"AtTheClosingText", "O9", 3, 3, true}),
    [](const auto& info) { return std::string(info.param.name); });

// Keys typed at the keyboard during the split of a 64 MiB entry: DOS
// looks for Ctrl-C or Ctrl-Break only when asked, and the copy asks between
// blocks. Either, typed any time before the entry's last block, ends the run
// the same way; any other key is read there and dropped, and the split
// finishes. A key with no character (Ctrl-2, F1, an arrow) comes from DOS as
// two bytes, 0 and its scan code, and Ctrl-2's scan code is 03h, Ctrl-C's
// character.
struct TypedKeyCase {
  const char* name;
  // run-in-dosbox's: "\003" is Ctrl-C, "\034" Ctrl-Break, "\002" Ctrl-2,
  // "\001" F1
  const char* keys;
  bool breaks;
};

void PrintTo(const TypedKeyCase& c, std::ostream* os) { *os << c.name; }

class DosTypedKey : public DosTest, public ::testing::WithParamInterface<TypedKeyCase> {};

TEST_P(DosTypedKey, DuringASplit) {
  const TypedKeyCase& c = GetParam();
  // Debian's DOSBox drops Ctrl-Break in its keyboard BIOS (Control with
  // Pause calls no int 1Bh and leaves nothing in the buffer), so no program
  // there ever sees one; DOSBox-X passes it on to DOS.
  if (std::string(c.name) == "CtrlBreak" && !dos_drive_in_memory())
    GTEST_SKIP() << "Debian's DOSBox passes no Ctrl-Break on to DOS";
  Entry large, small;
  large.data = pattern(64 << 20, 5);
  small.data = pattern(1000, 3);
  Archive a = make_dat({large, small});
  put("BIG.DAT", a.bytes);
  Split s = expected_split(a, Kind::dat, "BIG");
  Tree before = snapshot(root());

  set("WMDSPLIT_DOS_TYPE", "1");
  // Typed once the split has begun: DOSBox-X copies 64 MiB in well under a
  // second, so a key typed as the tool starts could come after the last block.
  set("WMDSPLIT_DOS_TYPE_AFTER", "BIG000.WAV");
  RunResult r = run_args({tool_path(root() / "BIG.DAT")}, root(), c.keys);
  const std::string start = text::banner() + text::kind_dat() + text::count_line(2) +
                            text::progress_header();
  if (!c.breaks) {
    expect_outcome(r, start + s.counters + text::end_message(), 0, with(before, s.files));
    return;
  }
  // A break DOS sees itself it echoes as ^C before it calls int 23h; the
  // tool reads Ctrl-C itself, which DOS doesn't echo.
  const std::string echo = std::string(c.name) == "CtrlBreak" ? "^C\r\n" : "";
  expect_outcome(r, start + echo, 255, before);
}

INSTANTIATE_TEST_SUITE_P(Signals, DosTypedKey,
                         ::testing::Values(TypedKeyCase{"CtrlC", "\003", true},
                                           TypedKeyCase{"CtrlBreak", "\034", true},
                                           TypedKeyCase{"Ctrl2", "\002", false},
                                           TypedKeyCase{"F1", "\001", false}),
                         [](const auto& info) { return std::string(info.param.name); });

// ---------------------------------------------------------------------------
// The console as DOS users type at it: a whole line with DOS's own editing
// keys, the rest of the line kept for the next prompt.

struct TypedCase {
  const char* name;
  std::string keys;  // "\b" is Backspace
};

void PrintTo(const TypedCase& c, std::ostream* os) { *os << c.name; }

class DosTyped : public DosTest, public ::testing::WithParamInterface<TypedCase> {};

TEST_P(DosTyped, AnswersAreTheEditedLine) {
  Archive a = make_wlk({Entry{pattern(300, 2)}, Entry{pattern(40, 7)}});
  put("BGM.WLK", a.bytes);
  Tree before = snapshot(root());
  Split s = expected_split(a, Kind::wlk, "SE");

  set("WMDSPLIT_DOS_TYPE", "1");
  RunResult r = run_typed(GetParam().keys, root());
  expect_outcome(r,
                 text::banner() + text::path_prompt() + text::kind_wlk() + text::count_line(2) +
                     text::base_prompt() + text::progress_header() + s.counters +
                     text::end_message(),
                 0, with(before, s.files));
}

INSTANTIATE_TEST_SUITE_P(
    Modes, DosTyped,
    ::testing::Values(TypedCase{"BackspaceAtThePathPrompt", "BGX\bM.WLK\nSEX\b\n"},
                      TypedCase{"BothAnswersOnOneLine", "BGM.WLK SE\n"}),
    [](const auto& info) { return std::string(info.param.name); });

// ---------------------------------------------------------------------------
// A directory mounted as two drives: the canonical names differ, so the
// archive is told by its size, date, time and first bytes.

TEST_F(DosTest, TheArchiveIsNotEmptiedThroughASecondDriveLetter) {
  Archive a = make_wlk({Entry{pattern(300, 2)}});
  put("VOICEDAT.WAV", a.bytes);
  Tree before = snapshot(root());

  set("WMDSPLIT_DOS_ALIAS", "D");
  RunResult r = run_typed("C:\\VOICEDAT.WAV\nVOICEDAT\n", root());
  expect_outcome(r,
                 text::banner() + text::path_prompt() + text::kind_wlk() + text::count_line(1) +
                     text::single_prompt() + text::progress_header() + text::cant_create(),
                 255, before);
}

// Another file of the same name is not the archive: it is replaced.
TEST_F(DosTest, AnotherFileOfTheOutputsNameIsReplaced) {
  Archive a = make_wlk({Entry{pattern(300, 2)}});
  put("SUB/VOICEDAT.WAV", a.bytes);
  put("VOICEDAT.WAV", a.bytes.substr(0, 200));
  Tree before = snapshot(root());

  set("WMDSPLIT_DOS_ALIAS", "D");
  RunResult r = run_typed("C:\\SUB\\VOICEDAT.WAV\nVOICEDAT\n", root());
  expect_outcome(r,
                 text::banner() + text::path_prompt() + text::kind_wlk() + text::count_line(1) +
                     text::single_prompt() + text::progress_header() + text::counter(1) +
                     text::end_message(),
                 0, with(before, {{"VOICEDAT.WAV", file_node(expected_wlk_wave(a, 0))}}));
}

// ---------------------------------------------------------------------------
// The screen is cleared through the command interpreter only when standard
// output is the console; run-in-dosbox's interpreter leaves CLS.RAN behind
// (every other case shows that a redirected run leaves none).

TEST_F(DosTest, TheScreenIsClearedOnTheConsole) {
  Archive a = make_wlk({Entry{pattern(30, 2)}});
  put("SE.WLK", a.bytes);
  Tree before = snapshot(root());

  set("WMDSPLIT_DOS_STDOUT", "console");
  RunResult r = run_args({tool_path(root() / "SE.WLK")}, root());
  expect_outcome(r, "", 0,
                 with(before, {{"SE.WAV", file_node(expected_wlk_wave(a, 0))},
                               {"CLS.RAN", file_node("")}}));
}

// ---------------------------------------------------------------------------
// A critical error (here a write-protected disk, played in by INJECT.COM):
// the tool answers Fail, reports the failure in its own words and removes
// the incomplete file, instead of leaving the user at Abort, Retry, Fail.

TEST_F(DosTest, ACriticalErrorFailsTheWriteAndRemovesTheFile) {
  Archive a = make_dat({Entry{pattern(1000, 3)}, Entry{pattern(100000, 5)}});
  put("SND.DAT", a.bytes);
  Split s = expected_split(a, Kind::dat, "SND");
  Tree before = snapshot(root());

  set("WMDSPLIT_DOS_INJECT", "E3");
  RunResult r = run_args({tool_path(root() / "SND.DAT")}, root());
  expect_outcome(r,
                 text::banner() + text::kind_dat() + text::count_line(2) +
                     text::progress_header() + counters_upto(1) + text::cant_create(),
                 255, with(before, {{s.names[0], s.files.at(s.names[0])}}));
}

// ---------------------------------------------------------------------------
// The system the tool needs: enough memory, DOS 3.3. Each shortfall is said
// in one line in the usage's language, and the run ends with 255; with
// less room than its copy block wants, the tool copies with what it has.

struct SystemCase {
  const char* name;
  const char* setting;  // run-in-dosbox's
  const char* value;
  const char* locale;
  std::string out;  // as UTF-8; empty: the split is complete
};

void PrintTo(const SystemCase& c, std::ostream* os) { *os << c.name; }

class DosSystem : public DosTest, public ::testing::WithParamInterface<SystemCase> {};

TEST_P(DosSystem, RunsOrSaysWhatIsMissing) {
  const SystemCase& c = GetParam();
  if (dos_reports_japan() && !c.out.empty() && std::string(c.locale) == "C.UTF-8")
    GTEST_SKIP() << "the PC-98 reports Japan as its country: the tool speaks Japanese there";
  Archive a = make_dat({Entry{pattern(150000, 3)}, Entry{pattern(10, 5)}});
  put("SND.DAT", a.bytes);
  Split s = expected_split(a, Kind::dat, "SND");
  Tree before = snapshot(root());

  set(c.setting, c.value);
  Steering steer;
  steer.locale = {std::make_pair(std::string("LC_ALL"), std::string(c.locale))};
  RunResult r = run_tool({tool_path(root() / "SND.DAT")}, "", root(), steer);
  if (c.out.empty())
    expect_outcome(r,
                   text::banner() + text::kind_dat() + text::count_line(2) +
                       text::progress_header() + s.counters + text::end_message(),
                   0, with(before, s.files));
  else
    expect_outcome(r, console(c.out), 255, before);
}

INSTANTIATE_TEST_SUITE_P(
    Faults, DosSystem,
    ::testing::Values(
        SystemCase{"TooLittleMemory", "WMDSPLIT_DOS_INJECT", "M92", "C.UTF-8",
                   "not enough memory\n"},
        SystemCase{"TooLittleMemoryJapanese", "WMDSPLIT_DOS_INJECT", "M92", "ja_JP.UTF-8",
                   "メモリが足りません。\n"},
        // Room for the tool but not for a copy block of its own.
        SystemCase{"NoRoomForTheCopyBlock", "WMDSPLIT_DOS_INJECT", "M110", "C.UTF-8", ""},
        SystemCase{"RoomForPartOfTheCopyBlock", "WMDSPLIT_DOS_INJECT", "M140", "C.UTF-8", ""},
        SystemCase{"DosBefore33", "WMDSPLIT_DOS_VERSION", "3 20", "C.UTF-8",
                   "needs DOS 3.3 or later\n"},
        SystemCase{"Dos33", "WMDSPLIT_DOS_VERSION", "3 30", "C.UTF-8", ""}),
    [](const auto& info) { return std::string(info.param.name); });

// An allocation that fails (operator new) is said in one line in the usage's
// language, and the incomplete file goes as after Ctrl-C. WMDSPLIT.COM's
// heap holds all it ever asks for, so the case runs LOWHEAP.COM, the same
// tool with 20 KiB of its heap held back, where DOS grants too little for a
// copy block of its own: the one from the heap then no longer fits, at the
// first file's first block.
struct AllocationCase {
  const char* name;
  const char* locale;
  std::string says;  // as UTF-8
};

void PrintTo(const AllocationCase& c, std::ostream* os) { *os << c.name; }

class DosAllocation : public DosTest, public ::testing::WithParamInterface<AllocationCase> {};

TEST_P(DosAllocation, FailsWithItsLineAndRemovesTheFile) {
  const AllocationCase& c = GetParam();
  if (dos_reports_japan() && std::string(c.locale) == "C.UTF-8")
    GTEST_SKIP() << "the PC-98 reports Japan as its country: the tool speaks Japanese there";
  Archive a = make_dat({Entry{pattern(150000, 3)}, Entry{pattern(10, 5)}});
  put("SND.DAT", a.bytes);
  Tree before = snapshot(root());

  set("WMDSPLIT_DOS_PROGRAM", "LOWHEAP.COM");
  set("WMDSPLIT_DOS_INJECT", "M110");
  Steering steer;
  steer.locale = {std::make_pair(std::string("LC_ALL"), std::string(c.locale))};
  RunResult r = run_tool({tool_path(root() / "SND.DAT")}, "", root(), steer);
  expect_outcome(r,
                 text::banner() + text::kind_dat() + text::count_line(2) +
                     text::progress_header() + console(c.says),
                 255, before);
}

INSTANTIATE_TEST_SUITE_P(
    Faults, DosAllocation,
    ::testing::Values(AllocationCase{"English", "C.UTF-8", "not enough memory\n"},
                      AllocationCase{"Japanese", "ja_JP.UTF-8", "メモリが足りません。\n"}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace e2e
