// Argument mode and interactive mode: where the output goes, which base name
// it gets, how the prompts read their words, and the whole console dialogue.

#include <cctype>

#include "harness.h"

namespace e2e {
namespace {

using namespace std::string_literals;
using text::banner;
using text::base_prompt;
using text::count_line;
using text::end_message;
using text::path_prompt;
using text::progress_header;
using text::single_prompt;

std::vector<Entry> some_entries(size_t n, uint8_t seed = 1) {
  std::vector<Entry> v;
  for (size_t i = 0; i < n; ++i) {
    Entry e;
    e.data = pattern(5 + 7 * i, static_cast<uint8_t>(seed + i));
    e.type = (i % 2) ? 0x8000 : 0x4000;
    e.hz = 11025u * static_cast<uint32_t>(1 + i % 4);
    v.push_back(e);
  }
  return v;
}

// ---------------------------------------------------------------------------
// Argument mode: the archive's directory becomes current, so the output
// lands beside the archive whatever directory the tool was started in.

struct ArgPathCase {
  const char* name;
  const char* cwd;  // relative to the test directory
  bool absolute;    // pass the archive path as an absolute path
  const char* arg;  // relative form of the archive path (from cwd)
  std::vector<std::string> extra;  // further arguments, to be ignored
};
void PrintTo(const ArgPathCase& c, std::ostream* os) { *os << c.name; }

class ArgumentModePaths : public ToolTest,
                          public ::testing::WithParamInterface<ArgPathCase> {};

TEST_P(ArgumentModePaths, OutputLandsBesideTheArchive) {
  const auto& c = GetParam();
  Archive a = make_wlk(some_entries(3));
  put("sub/dir/BGM.WLK", a.bytes);
  fs::create_directories(root() / c.cwd);
  fs::create_directories(root() / "elsewhere");
  Tree before = snapshot(root());

  std::vector<std::string> args = {
      c.absolute ? tool_path(root() / "sub/dir/BGM.WLK") : tool_path(c.arg)};
  args.insert(args.end(), c.extra.begin(), c.extra.end());
  // Standard input holds words that would change the outcome if the tool
  // asked for anything in argument mode.
  RunResult r = run_args(args, root() / c.cwd, "OTHER.WLK\nXYZ\n");

  Split s = expected_split(a, Kind::wlk, "BGM", "sub/dir/");
  expect_outcome(r,
                 banner() + text::kind_wlk() + count_line(3) +
                     progress_header() + s.counters + end_message(),
                 0, with(before, s.files));
}

INSTANTIATE_TEST_SUITE_P(
    E2E, ArgumentModePaths,
    ::testing::Values(
        ArgPathCase{"RelativeFromTop", ".", false, "sub/dir/BGM.WLK", {}},
        ArgPathCase{
            "RelativeWithDotDot", "elsewhere", false, "../sub/dir/BGM.WLK", {}},
        ArgPathCase{"AbsoluteFromElsewhere", "elsewhere", true, "", {}},
        ArgPathCase{"AbsoluteFromArchiveParent", "sub", true, "", {}},
        ArgPathCase{
            "BareNameInCurrentDirectory", "sub/dir", false, "BGM.WLK", {}},
        ArgPathCase{"FurtherArgumentsIgnored",
                    "elsewhere",
                    true,
                    "",
                    {"NOTES.TXT", "missing.wlk"}}),
    [](const auto& tp) { return std::string(tp.param.name); });

// The base name comes from the archive's file name and entry count; the kind
// from the third byte from the end of the whole argument.
struct BaseNameCase {
  const char* path;  // archive path below the test directory, as passed
  Kind kind;
  size_t entries;
  const char* base;  // expected base name
};

void PrintTo(const BaseNameCase& c, std::ostream* os) {
  *os << c.path << " with " << c.entries << " entries";
}

// Runs only on posix, windows (ABCDEFGHIJKLMN): DOS cuts names beyond 8.3
// (DosNames covers that).
class ArgumentModeBaseName
    : public ToolTest,
      public ::testing::WithParamInterface<BaseNameCase> {};

TEST_P(ArgumentModeBaseName, NamesOutputFromTheArchiveName) {
  const auto& c = GetParam();
  if (dos_tool() && !is_8_3(fs::path(c.path).filename().string()))
    GTEST_SKIP() << "a name beyond 8.3 is one DOS shortens, and DOSBox shows the host's file "
                    "by a made-up short name; DosNames covers what DOS does with such names";
  Archive a = make_archive(c.kind, some_entries(c.entries, 3));
  put(c.path, a.bytes);
  fs::create_directories(root() / "cwd");
  Tree before = snapshot(root());

  RunResult r = run_args({tool_path(root() / c.path)}, root() / "cwd");

  std::string dir = fs::path(c.path).parent_path().generic_string();
  if (!dir.empty()) dir += "/";
  Split s = expected_split(a, c.kind, c.base, dir);
  expect_outcome(r,
                 banner() + kind_message(c.kind) +
                     count_line(static_cast<unsigned>(c.entries)) +
                     progress_header() + s.counters + end_message(),
                 0, with(before, s.files));
}

INSTANTIATE_TEST_SUITE_P(
    E2E, ArgumentModeBaseName,
    ::testing::Values(
        // Nine bytes lose the extension; ten or more keep their first five.
        BaseNameCase{"SOUND.DAT", Kind::dat, 3, "SOUND"},
        BaseNameCase{"SOUNDS.DAT", Kind::dat, 3, "SOUND"},
        BaseNameCase{"SOUNDS.DAT", Kind::dat, 1, "SOUNDS"},
        BaseNameCase{"ABCDEFGH.WLK", Kind::wlk, 5, "ABCDE"},
        BaseNameCase{"ABCDEFGH.WLK", Kind::wlk, 1, "ABCDEFGH"},
        BaseNameCase{"snd/BGM.WLK", Kind::wlk, 2, "BGM"},
        // The last four bytes go unexamined, dot or no dot.
        BaseNameCase{"SWLK", Kind::wlk, 2, ""},
        BaseNameCase{"SEWLK", Kind::wlk, 2, "S"},
        // A file-name part shorter than four bytes gives an empty base name;
        // with one byte the kind letter lies in the directory part.
        BaseNameCase{"x/WAV", Kind::wlk, 2, ""},
        BaseNameCase{"x/WAV", Kind::wlk, 1, ""},
        BaseNameCase{"x/DW/A", Kind::wlk, 2, ""},
        BaseNameCase{"x/DM/A", Kind::mlk, 1, ""},
        // A one-entry base name holds at most 14 bytes.
        BaseNameCase{"ABCDEFGHIJKLMN.WLK", Kind::wlk, 1, "ABCDEFGHIJKLMN"},
        BaseNameCase{"ABCDEFGHIJKLMNO.MLK", Kind::mlk, 1, "ABCDEFGHIJKLMN"},
        BaseNameCase{"ABCDEFGHIJKLMNOPQRSTU.DAT", Kind::dat, 1,
                     "ABCDEFGHIJKLMN"},
        // Only the kind letter decides the kind, in either case.
        BaseNameCase{"bgm.Wlk", Kind::wlk, 2, "bgm"},
        BaseNameCase{"bgm.wLK", Kind::wlk, 2, "bgm"},
        BaseNameCase{"se.mlk", Kind::mlk, 2, "se"},
        BaseNameCase{"voice.dat", Kind::dat, 2, "voice"},
        BaseNameCase{"VOICE.WAV", Kind::wlk, 2, "VOICE"},
        BaseNameCase{"SONG.MID", Kind::mlk, 2, "SONG"},
        BaseNameCase{"README.DOC", Kind::dat, 2, "READM"},
        BaseNameCase{"V1.0/ST.MLK", Kind::mlk, 2, "ST"},
        BaseNameCase{"A.DAT/B.WLK", Kind::wlk, 2, "B"}),
    [](const auto& tp) {
      std::string name;
      for (char ch : std::string(tp.param.path)) {
        name += std::isalnum(static_cast<unsigned char>(ch)) ? ch : '_';
      }
      return name + "_" + std::to_string(tp.param.entries);
    });

// ---------------------------------------------------------------------------
// Interactive mode: the output goes to the current directory, wherever the
// archive lies.

TEST_F(ToolTest, InteractiveRelativePathWritesIntoCurrentDirectory) {
  Archive a = make_mlk(some_entries(4, 9));
  put("sub/deep/SE.MLK", a.bytes);
  Tree before = snapshot(root());

  RunResult r = run_typed(tool_path("sub/deep/SE.MLK") + "\nSE\n", root());

  Split s = expected_split(a, Kind::mlk, "SE");
  expect_outcome(r,
                 banner() + path_prompt() + text::kind_mlk() + count_line(4) +
                     base_prompt() + progress_header() + s.counters +
                     end_message(),
                 0, with(before, s.files));
}

TEST_F(ToolTest, InteractiveAbsolutePathWritesIntoCurrentDirectory) {
  Archive a = make_dat(some_entries(2, 4));
  put("store/VOICES.DAT", a.bytes);
  fs::create_directories(root() / "work");
  Tree before = snapshot(root());

  RunResult r = run_typed(tool_path(root() / "store/VOICES.DAT") + "\nVC\n",
                          root() / "work");

  Split s = expected_split(a, Kind::dat, "VC", "work/");
  expect_outcome(r,
                 banner() + path_prompt() + text::kind_dat() + count_line(2) +
                     base_prompt() + progress_header() + s.counters +
                     end_message(),
                 0, with(before, s.files));
}

// The path is read as one word ("%s"), the base name with a width of 5
// bytes, or 8 for a one-entry archive: white space and empty lines are
// skipped, and what follows a word stays for the next read. A NUL byte
// typed at a prompt ends the typed text there, as it does in the tool's
// text buffers, so the file system never sees a name cut short at the NUL
// (which made every entry land in one file without an extension).
struct ReadCase {
  const char* name;
  const char* archive;  // file name in the current directory
  Kind kind;
  size_t entries;
  std::string input;
  const char* base;  // expected base name
};
void PrintTo(const ReadCase& c, std::ostream* os) { *os << c.name; }

class InteractiveReads : public ToolTest,
                         public ::testing::WithParamInterface<ReadCase> {};

TEST_P(InteractiveReads, TakeOneWordOfBoundedWidth) {
  const auto& c = GetParam();
  Archive a = make_archive(c.kind, some_entries(c.entries, 6));
  put(c.archive, a.bytes);
  Tree before = snapshot(root());

  RunResult r = run_typed(c.input, root());

  Split s = expected_split(a, c.kind, c.base);
  std::string prompt = c.entries == 1 ? single_prompt() : base_prompt();
  expect_outcome(r,
                 banner() + path_prompt() + kind_message(c.kind) +
                     count_line(static_cast<unsigned>(c.entries)) + prompt +
                     progress_header() + s.counters + end_message(),
                 0, with(before, s.files));
}

INSTANTIATE_TEST_SUITE_P(
    E2E, InteractiveReads,
    ::testing::Values(ReadCase{"RestOfLineIsNextWord", "BGM.WLK", Kind::wlk, 3,
                               "BGM.WLK ABC\n", "ABC"},
                      ReadCase{"EmptyLinesAndBlanksSkipped", "BGM.WLK",
                               Kind::wlk, 3, "\n\n   BGM.WLK\n\n \t \n  ABC\n",
                               "ABC"},
                      ReadCase{"TabSeparatesWords", "BGM.WLK", Kind::wlk, 2,
                               "BGM.WLK\tAB\tCD\n", "AB"},
                      ReadCase{"FiveBytesKept", "BGM.DAT", Kind::dat, 2,
                               "BGM.DAT\nABCDE\n", "ABCDE"},
                      ReadCase{"LongBaseCutToFive", "BGM.WLK", Kind::wlk, 3,
                               "BGM.WLK\nSOUNDFX\n", "SOUND"},
                      ReadCase{"LongBaseCutToFiveMlk", "SE.MLK", Kind::mlk, 2,
                               "SE.MLK\nVOICEDATA MORE\n", "VOICE"},
                      ReadCase{"InputEndsBeforeBaseName", "BGM.WLK", Kind::wlk,
                               2, "BGM.WLK", ""},
                      ReadCase{"OnlyBlanksBeforeEnd", "BGM.WLK", Kind::wlk, 2,
                               "BGM.WLK\n  \n\n", ""},
                      ReadCase{"SingleEntryCutToEight", "ONE.WLK", Kind::wlk, 1,
                               "ONE.WLK\nVOICEDATA\n", "VOICEDAT"},
                      ReadCase{"SingleEntryDat", "ONE.DAT", Kind::dat, 1,
                               "ONE.DAT VOICEDATA", "VOICEDAT"},
                      ReadCase{"SingleEntryFirstWordOnly", "ONE.MLK", Kind::mlk,
                               1, "ONE.MLK\nAB CD\n", "AB"},
                      ReadCase{"SingleEntryEmptyBaseName", "ONE.WLK", Kind::wlk,
                               1, "ONE.WLK\n", ""},
                      ReadCase{"NoEntriesAsksFiveBytes", "NONE.DAT", Kind::dat,
                               0, "NONE.DAT\nNAME\n", "NAME"},
                      ReadCase{"NulEndsTheBaseName", "SND.MLK", Kind::mlk, 3,
                               "SND.MLK\nTU\0X\n"s, "TU"},
                      ReadCase{"NulFirstInTheBaseName", "SND.MLK", Kind::mlk, 3,
                               "SND.MLK\n\0AB\n"s, ""},
                      // The kind letter is the third byte from the end of
                      // the text, not of the word typed.
                      ReadCase{"NulEndsThePath", "SND.MLK", Kind::mlk, 3,
                               "SND.MLK\0WX\nTU\n"s, "TU"}),
    [](const auto& tp) { return std::string(tp.param.name); });

// Typing "SOUNDFX" at a one-entry prompt keeps all seven bytes (width 8),
// and a path typed with its own base name on the same line needs no second
// line of input.
TEST_F(ToolTest, InteractiveSingleEntryKeepsUpToEightBytes) {
  Archive a = make_wlk(some_entries(1, 2));
  put("ONE.WLK", a.bytes);
  Tree before = snapshot(root());

  RunResult r = run_typed("ONE.WLK SOUNDFX", root());

  expect_outcome(
      r,
      banner() + path_prompt() + text::kind_wlk() + count_line(1) +
          single_prompt() + progress_header() + text::counter(1) +
          end_message(),
      0, with(before, {{"SOUNDFX.wav", file_node(expected_wlk_wave(a, 0))}}));
}

}  // namespace
}  // namespace e2e

namespace e2e {
namespace {

// Each prompt must reach a pipe before the tool waits for its answer: here
// every answer is typed only once its prompt has been read from the output.
// A prompt left in the tool's buffer never comes, standard input then ends,
// and the run turns out otherwise.
struct PacedCase {
  const char* name;
  size_t entries;
  const char* typed_base;  // answer to the base-name prompt
  const char* base;        // the base name that gives
};
void PrintTo(const PacedCase& c, std::ostream* os) { *os << c.name; }

// Runs only on posix, windows: the DOS runner types or redirects the whole
// input from the start, never after a prompt has been read.
class PromptsBeforeInput : public ToolTest, public ::testing::WithParamInterface<PacedCase> {};

TEST_P(PromptsBeforeInput, EachAnswerFollowsItsPrompt) {
  if (dos_tool())
    GTEST_SKIP() << "DOSBox takes standard input from a file, written whole before the run: "
                    "nothing can be typed after a prompt";
  const auto& c = GetParam();
  Archive a = make_wlk(some_entries(c.entries, 4));
  put("in/SND.WLK", a.bytes);
  fs::create_directories(root() / "out");
  Tree before = snapshot(root());
  const std::string name_prompt = c.entries == 1 ? single_prompt() : base_prompt();
  const std::string upto_name = banner() + path_prompt() + text::kind_wlk() +
                                count_line(static_cast<unsigned>(c.entries)) + name_prompt;

  Steering steer;
  steer.dialogue = {{banner() + path_prompt(), tool_path(root() / "in/SND.WLK") + "\n"},
                    {upto_name, std::string(c.typed_base) + "\n"}};
  steer.patience_ms = 5000;
  RunResult r = run_tool({}, "", root() / "out", steer);
  Split s = expected_split(a, Kind::wlk, c.base, "out/");
  expect_outcome(r, upto_name + progress_header() + s.counters + end_message(), 0,
                 with(before, s.files));
}

INSTANTIATE_TEST_SUITE_P(Modes, PromptsBeforeInput,
                         ::testing::Values(PacedCase{"SeveralEntries", 3, "TUNES", "TUNES"},
                                           PacedCase{"OneEntry", 1, "VOICEDATA", "VOICEDAT"}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace e2e
