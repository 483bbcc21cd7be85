// The failures: an archive that cannot be opened (directories and paths
// beyond the system's limit included), an unknown kind letter, an output file that cannot
// be created, a write that fails, and an output name that is the archive.
// Each prints one message without a line break and ends with exit 255.

#include <sys/stat.h>
#include <unistd.h>

#include "harness.h"
#include "support/cannot_set_up.h"

namespace e2e {
namespace {

using text::banner;
using text::count_line;
using text::end_message;
using text::path_prompt;
using text::progress_header;

std::vector<Entry> entries(size_t n, uint8_t seed = 1, size_t size = 9) {
  std::vector<Entry> v(n);
  for (size_t i = 0; i < n; ++i) {
    v[i].data = pattern(size + i, static_cast<uint8_t>(seed + i));
    v[i].type = 0x4000;
  }
  return v;
}

const char* ext_of(Kind k) {
  return k == Kind::wlk ? "WLK" : k == Kind::mlk ? "MLK" : "DAT";
}

// Files of entries 0 .. n-1 of a complete split.
Tree first_files(const Archive& a, Kind kind, const std::string& base, size_t n,
                 const std::string& dir = "") {
  Split s = expected_split(a, kind, base, dir);
  Tree t;
  for (size_t i = 0; i < n; ++i) {
    const std::string key = dir + s.names[i];
    t[key] = s.files.at(key);
  }
  return t;
}

// ---------------------------------------------------------------------------
// The archive cannot be opened.

// Longer than Linux opens (4095 bytes), and typed longer than Windows does
// (32,767 characters, which its command line can't even hold).
const std::string kBeyondLinux = std::string(5000, 'L') + ".WLK";
const std::string kBeyondEverySystem = std::string(40000, 'L') + ".WLK";

struct OpenCase {
  const char* name;
  bool typed;        // interactive mode (typed path) or argument mode
  std::string path;  // relative to the test directory; "" is an empty path
  bool absolute;
};
void PrintTo(const OpenCase& c, std::ostream* os) { *os << c.name; }

// Runs only on posix, windows (ArgBeyondLinux): a DOS command line holds 126 bytes.
class CannotOpen : public ToolTest,
                   public ::testing::WithParamInterface<OpenCase> {
 protected:
  void SetUp() override {
    ToolTest::SetUp();
    // Real archives exist as directories.
    fs::create_directories(root() / "adir.WLK");
    put("present.WLK", make_wlk(entries(2)).bytes);
  }
};

TEST_P(CannotOpen, FileNotFound) {
  const auto& c = GetParam();
  if (dos_tool() && !c.typed && c.path.size() > 100)
    GTEST_SKIP() << "a DOS command line holds at most 126 bytes";
  Tree before = snapshot(root());
  std::string path = c.absolute       ? tool_path(root() / c.path)
                     : c.path.empty() ? std::string()
                                      : tool_path(c.path);
  RunResult r = c.typed ? run_typed(path + "\nABC\n", root())
                        : run_args({path}, root(), "ABC\n");
  expect_outcome(r,
                 banner() + (c.typed ? path_prompt() : "") + text::not_found(),
                 255, before);
}

INSTANTIATE_TEST_SUITE_P(
    E2E, CannotOpen,
    ::testing::Values(OpenCase{"ArgMissing", false, "missing.WLK", false},
                      OpenCase{"ArgMissingAbsolute", false, "nodir/missing.WLK",
                               true},
                      OpenCase{"ArgEmpty", false, "", false},
                      OpenCase{"ArgDirectory", false, "adir.WLK", false},
                      OpenCase{"ArgDirectoryAbsolute", false, "adir.WLK", true},
                      OpenCase{"ArgBeyondLinux", false, kBeyondLinux, false},
                      OpenCase{"TypedMissing", true, "missing.WLK", false},
                      OpenCase{"TypedDirectory", true, "adir.WLK", false},
                      OpenCase{"TypedBeyondEverySystem", true, kBeyondEverySystem, false}),
    [](const auto& tp) { return std::string(tp.param.name); });

struct TypedEndCase {
  const char* name;
  std::string input;
};
void PrintTo(const TypedEndCase& c, std::ostream* os) { *os << c.name; }

class PathNotTyped : public ToolTest,
                     public ::testing::WithParamInterface<TypedEndCase> {};

// Standard input ends before (or without) a path word: an empty path.
TEST_P(PathNotTyped, FileNotFound) {
  put("present.WLK", make_wlk(entries(1)).bytes);
  Tree before = snapshot(root());
  RunResult r = run_typed(GetParam().input, root());
  expect_outcome(r, banner() + path_prompt() + text::not_found(), 255, before);
}

INSTANTIATE_TEST_SUITE_P(
    E2E, PathNotTyped,
    ::testing::Values(TypedEndCase{"NoInput", ""},
                      TypedEndCase{"OnlyBlankLines", "\n\n  \t \n\n"},
                      // A very long word is read with a bound.
                      TypedEndCase{"HugeWord", std::string(20000, 'W') + "\n"}),
    [](const auto& tp) { return std::string(tp.param.name); });

// A path far beyond the 99 bytes of DOS, and beyond Windows' MAX_PATH: 300
// bytes relative to the test's directory, longer still when absolute.
std::string path_of_300_bytes(const std::string& file) {
  std::string rel = "long/" + std::string(120, 'd') + "/" + std::string(120, 'e') + "/";
  rel += std::string(300 - rel.size() - file.size() - 1, 'f') + "/" + file;
  return rel;
}

struct LongPathCase {
  const char* name;
  bool typed;
  bool absolute;
};
void PrintTo(const LongPathCase& c, std::ostream* os) { *os << c.name; }

// Runs only on posix, windows (ArgRelative, ArgAbsolute): a DOS command line
// holds 126 bytes.
class LongPath : public ToolTest, public ::testing::WithParamInterface<LongPathCase> {};

// Argument mode writes beside the archive, interactive mode where it runs.
TEST_P(LongPath, IsSplit) {
  const LongPathCase& c = GetParam();
  if (dos_tool() && !c.typed)
    GTEST_SKIP() << "a DOS command line holds at most 126 bytes";
  const std::string rel = path_of_300_bytes("LONGPATH.WLK");
  ASSERT_EQ(rel.size(), 300u);
  Archive a = make_wlk(entries(3));
  put(rel, a.bytes);
  Tree before = snapshot(root());
  const std::string path = tool_path(c.absolute ? root() / rel : fs::path(rel));

  RunResult r = c.typed ? run_typed(path + "\nLONG\n", root()) : run_args({path}, root());
  if (dos_tool()) {
    // The DOS edition takes 99 bytes at most, as the tool always did there.
    expect_outcome(r, banner() + path_prompt() + text::not_found(), 255, before);
    return;
  }
  const std::string dir = c.typed ? "" : fs::path(rel).parent_path().generic_string() + "/";
  Split s = expected_split(a, Kind::wlk, c.typed ? "LONG" : "LONGP", dir);
  expect_outcome(r,
                 banner() + (c.typed ? path_prompt() : "") + text::kind_wlk() + count_line(3) +
                     (c.typed ? text::base_prompt() : "") + progress_header() + s.counters +
                     end_message(),
                 0, with(before, s.files));
}

INSTANTIATE_TEST_SUITE_P(E2E, LongPath,
                         ::testing::Values(LongPathCase{"ArgRelative", false, false},
                                           LongPathCase{"ArgAbsolute", false, true},
                                           LongPathCase{"TypedRelative", true, false},
                                           LongPathCase{"TypedAbsolute", true, true}),
                         [](const auto& tp) { return std::string(tp.param.name); });

// A path of exactly 99 bytes, the longest the DOS edition takes, fits.
// Runs only on posix, windows: DOS names are 8.3, so no file has a name that long.
TEST_F(ToolTest, PathOf99BytesIsAccepted) {
  if (dos_tool()) GTEST_SKIP() << "DOS names are 8.3: no file has a name of 95 bytes";
  const std::string name = std::string(95, 'N') + ".WLK";
  ASSERT_EQ(name.size(), 99u);
  Archive a = make_wlk(entries(2));
  put(name, a.bytes);
  Tree before = snapshot(root());

  RunResult r = run_args({tool_path(name)}, root());
  Split s = expected_split(a, Kind::wlk, "NNNNN");
  expect_outcome(r,
                 banner() + text::kind_wlk() + count_line(2) +
                     progress_header() + s.counters + end_message(),
                 0, with(before, s.files));
}

// Runs only on posix, windows: DOS names are 8.3, so no file has a name that long.
TEST_F(ToolTest, TypedPathOf99BytesIsAccepted) {
  if (dos_tool()) GTEST_SKIP() << "DOS names are 8.3: no file has a name of 91 bytes";
  const std::string name = "sub/" + std::string(91, 'T') + ".DAT";
  ASSERT_EQ(name.size(), 99u);
  Archive a = make_dat(entries(1));
  put(name, a.bytes);
  Tree before = snapshot(root());

  RunResult r = run_typed(tool_path(name) + "\nONE\n", root());
  expect_outcome(
      r,
      banner() + path_prompt() + text::kind_dat() + count_line(1) +
          text::single_prompt() + progress_header() + text::counter(1) +
          end_message(),
      0, with(before, {{"ONE.wav", file_node(expected_dat_wave(a, 0))}}));
}

// ---------------------------------------------------------------------------
// The kind letter (third byte from the end of the whole path) is not one of
// w W m M d D, or the name is too short to have one.

struct KindCase {
  const char* name;
  bool typed;
  const char* path;
};
void PrintTo(const KindCase& c, std::ostream* os) { *os << c.name; }

class UnknownKind : public ToolTest,
                    public ::testing::WithParamInterface<KindCase> {};

TEST_P(UnknownKind, FormatCannotBeDetermined) {
  const auto& c = GetParam();
  // A valid WLK archive under the refused name: the contents do not count.
  put(c.path, make_wlk(entries(2)).bytes);
  Tree before = snapshot(root());
  const std::string path = tool_path(c.path);
  RunResult r = c.typed ? run_typed(path + " AB\nCD\n", root())
                        : run_args({path}, root());
  expect_outcome(r,
                 banner() + (c.typed ? path_prompt() : "") + text::bad_kind(),
                 255, before);
}

INSTANTIATE_TEST_SUITE_P(
    E2E, UnknownKind,
    ::testing::Values(KindCase{"ArgTxt", false, "NOTES.TXT"},
                      KindCase{"ArgTwoBytes", false, "AB"},
                      KindCase{"ArgOneByte", false, "W"},
                      KindCase{"ArgTwoByteFileInDir", false, "x/WD"},
                      KindCase{"ArgDotsInDirDoNotCount", false,
                               "D.WLK/NOTES.TXT"},
                      KindCase{"ArgUpperE", false, "SONG.EXE"},
                      KindCase{"TypedTxt", true, "NOTES.TXT"},
                      KindCase{"TypedTwoBytes", true, "AB"},
                      KindCase{"TypedOneByte", true, "M"}),
    [](const auto& tp) { return std::string(tp.param.name); });

// ---------------------------------------------------------------------------
// An output file cannot be created: a directory already has its name. The
// files of earlier entries stay complete; the message stands where the
// failing entry's counter would have been.

class CannotCreate : public ToolTest,
                     public ::testing::WithParamInterface<Kind> {};

TEST_P(CannotCreate, FifthOutputNameIsADirectory) {
  const Kind kind = GetParam();
  Archive a = make_archive(kind, entries(6, 20));
  const std::string file = std::string("BGM.") + ext_of(kind);
  put(file, a.bytes);
  const std::string blocked =
      std::string("BGM004") + (kind == Kind::mlk ? ".mid" : ".wav");
  fs::create_directories(root() / "sub");
  fs::create_directories(root() / blocked);
  Tree before = snapshot(root());

  RunResult r = run_args({tool_path(root() / file)}, root() / "sub");

  expect_outcome(r,
                 banner() + kind_message(kind) + count_line(6) +
                     progress_header() + counters_upto(4) + text::cant_create(),
                 255, with(before, first_files(a, kind, "BGM", 4)));
}

INSTANTIATE_TEST_SUITE_P(E2E, CannotCreate,
                         ::testing::Values(Kind::wlk, Kind::mlk, Kind::dat),
                         [](const auto& tp) {
                           return std::string(ext_of(tp.param));
                         });

TEST_F(ToolTest, CannotCreateAfterSkippedEntryInteractive) {
  auto v = entries(4, 30);
  v[1].data.clear();  // skipped: no file, no counter
  Archive a = make_wlk(v);
  put("store/SE.WLK", a.bytes);
  fs::create_directories(root() / "AB002.wav");
  Tree before = snapshot(root());

  RunResult r = run_typed(tool_path("store/SE.WLK") + "\nAB\n", root());

  Split s = expected_split(a, Kind::wlk, "AB");
  expect_outcome(r,
                 banner() + path_prompt() + text::kind_wlk() + count_line(4) +
                     text::base_prompt() + progress_header() +
                     text::counter(1) + text::cant_create(),
                 255, with(before, {{"AB000.wav", s.files.at("AB000.wav")}}));
}

TEST_F(ToolTest, CannotCreateOnlyOutput) {
  Archive a = make_mlk(entries(1, 40));
  put("TUNE.MLK", a.bytes);
  fs::create_directories(root() / "TUNE.mid");
  Tree before = snapshot(root());

  RunResult r = run_args({tool_path(root() / "TUNE.MLK")}, root());

  expect_outcome(r,
                 banner() + text::kind_mlk() + count_line(1) +
                     progress_header() + text::cant_create(),
                 255, before);
}

// ---------------------------------------------------------------------------
// The tool never truncates its own archive: an output name that resolves to
// the archive file is refused before anything is opened for writing.

struct SelfCase {
  const char* name;
  const char* archive;  // archive path below the test directory
  Kind kind;
  size_t entries;
  const char* typed;     // typed input for interactive mode, or nullptr
  const char* link;      // output name made a symlink to the archive
  const char* hardlink;  // output name made a hard link to the archive
  unsigned done;         // entries written before the refused one
  const char* base;      // base name of the run
};
void PrintTo(const SelfCase& c, std::ostream* os) { *os << c.name; }

// Runs only on posix, windows (Symlink, HardLink): DOS file systems have no links.
class OwnArchive : public ToolTest,
                   public ::testing::WithParamInterface<SelfCase> {};

TEST_P(OwnArchive, IsNeverOverwritten) {
  const auto& c = GetParam();
  if (dos_tool() && (c.link != nullptr || c.hardlink != nullptr))
    GTEST_SKIP() << "DOS file systems have no links";
  Archive a = make_archive(c.kind, entries(c.entries, 60, 20));
  put(c.archive, a.bytes);
  if (c.link != nullptr) {
    fs::create_symlink(fs::path(c.archive).filename(), root() / c.link);
  }
  if (c.hardlink != nullptr) {
    fs::create_hard_link(root() / c.archive, root() / c.hardlink);
  }
  Tree before = snapshot(root());

  RunResult r;
  std::string prompts;
  if (c.typed != nullptr) {
    r = run_typed(c.typed, root());
    prompts = c.entries == 1 ? text::single_prompt() : text::base_prompt();
  } else {
    r = run_args({tool_path(root() / c.archive)}, root());
  }

  std::string head = banner();
  if (c.typed != nullptr) head += path_prompt();
  expect_outcome(r,
                 head + kind_message(c.kind) +
                     count_line(static_cast<unsigned>(c.entries)) + prompts +
                     progress_header() + counters_upto(c.done) +
                     text::cant_create(),
                 255, with(before, first_files(a, c.kind, c.base, c.done)));
  EXPECT_EQ(read_file(root() / c.archive), a.bytes) << "archive changed";
}

INSTANTIATE_TEST_SUITE_P(
    E2E, OwnArchive,
    ::testing::Values(SelfCase{"WavNamedWlk", "voice.wav", Kind::wlk, 1,
                               nullptr, nullptr, nullptr, 0, "voice"},
                      SelfCase{"MidNamedMlk", "song.mid", Kind::mlk, 1, nullptr,
                               nullptr, nullptr, 0, "song"},
                      SelfCase{"TypedWavName", "voice.wav", Kind::wlk, 1,
                               "voice.wav voice\n", nullptr, nullptr, 0,
                               "voice"},
                      SelfCase{"TypedSecondOutput", "X001.wav", Kind::wlk, 3,
                               "X001.wav\nX\n", nullptr, nullptr, 1, "X"},
                      SelfCase{"SymlinkToArchive", "A.WLK", Kind::wlk, 1,
                               nullptr, "A.wav", nullptr, 0, "A"},
                      SelfCase{"SymlinkToDat", "D.DAT", Kind::dat, 2, nullptr,
                               "D001.wav", nullptr, 1, "D"},
                      SelfCase{"HardLinkToArchive", "B.MLK", Kind::mlk, 1,
                               nullptr, nullptr, "B.mid", 0, "B"}),
    [](const auto& tp) { return std::string(tp.param.name); });

// Interactive mode: the output goes to the current directory, where a link
// to the archive (which lies elsewhere) has the first output's name.
// Runs only on posix, windows: DOS file systems have no links.
TEST_F(ToolTest, OwnArchiveReachedFromCurrentDirectory) {
  if (dos_tool()) GTEST_SKIP() << "DOS file systems have no links";
  Archive a = make_wlk(entries(2, 70, 30));
  put("store/SE.WLK", a.bytes);
  fs::create_symlink("store/SE.WLK", root() / "K000.wav");
  Tree before = snapshot(root());

  RunResult r = run_typed(tool_path("store/SE.WLK") + "\nK\n", root());

  expect_outcome(r,
                 banner() + path_prompt() + text::kind_wlk() + count_line(2) +
                     text::base_prompt() + progress_header() +
                     text::cant_create(),
                 255, before);
}

}  // namespace
}  // namespace e2e
