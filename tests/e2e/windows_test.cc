// Cases only Windows shows: drive letters in either case, drive-relative
// names, root paths, and a file system that ignores the case of names. They
// run against the Windows build under wine (WMDSPLIT_PATHS=windows) and skip
// themselves everywhere else.
//
// Wine keeps its drives as links in the prefix's dosdevices folder, so every
// test here gets a drive letter of its own that names its test directory:
// "Y:\" is then the test directory and its root paths stay inside it. A
// second folder beside the test directory lies outside that drive; started
// there, the tool's current drive is Z: (wine's link to "/").

#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <termios.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <map>
#include <optional>
#include <sstream>

#include "harness.h"

namespace e2e {
namespace {

using text::banner;
using text::count_line;
using text::end_message;
using text::progress_header;

fs::path wine_prefix() {
  if (const char* p = std::getenv("WINEPREFIX"); p != nullptr && *p != '\0')
    return p;
  if (const char* h = std::getenv("HOME"); h != nullptr && *h != '\0')
    return fs::path(h) / ".wine";
  return {};
}

std::vector<Entry> some_entries(size_t n, uint8_t seed) {
  std::vector<Entry> v;
  for (size_t i = 0; i < n; ++i) {
    Entry e;
    e.data = pattern(4 + 5 * (i % 7), static_cast<uint8_t>(seed + i));
    e.type = (i % 3 == 0) ? 0x8000 : 0x4000;
    e.hz = 11025u * static_cast<uint32_t>(1 + i % 2);
    v.push_back(e);
  }
  return v;
}

std::string lower_first(std::string s) {
  if (!s.empty())
    s[0] = static_cast<char>(std::tolower(static_cast<unsigned char>(s[0])));
  return s;
}

// Runs only on windows: Windows paths, on a drive mapped in wine's prefix.
class DriveTest : public ToolTest {
 protected:
  void SetUp() override {
    ToolTest::SetUp();
    if (!windows_tool())
      GTEST_SKIP() << "Windows paths only (WMDSPLIT_PATHS=windows)";
    const fs::path devices = wine_prefix() / "dosdevices";
    if (wine_prefix().empty() || !fs::is_directory(devices))
      GTEST_SKIP() << "no wine prefix with dosdevices/ to map a drive in";
    // The letters from Y down, skipping those the prefix already has.
    for (char c = 'y'; c >= 'd'; --c) {
      fs::path link = devices / (std::string(1, c) + ":");
      std::error_code ec;
      if (fs::exists(fs::symlink_status(link))) continue;
      fs::create_directory_symlink(root(), link, ec);
      if (ec) continue;
      link_ = link;
      letter_ = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
      break;
    }
    if (letter_ == 0) GTEST_SKIP() << "no free drive letter in " << devices;
    outside_ = root().string() + "-outside";
    fs::create_directories(outside_);
  }

  void TearDown() override {
    std::error_code ec;
    if (!link_.empty()) fs::remove(link_, ec);
    if (!outside_.empty()) fs::remove_all(outside_, ec);
    ToolTest::TearDown();
  }

  // "Y:", the drive that is the test directory.
  std::string drive() const { return std::string(1, letter_) + ":"; }
  // A folder beside the test directory, on drive Z:.
  const fs::path& outside() const { return outside_; }

  // The expected run of argument mode on a complete archive.
  static std::string dialogue(const Archive& a, Kind kind, const Split& s) {
    return banner() + kind_message(kind) +
           count_line(static_cast<unsigned>(a.start.size())) +
           progress_header() + s.counters + end_message();
  }

 private:
  fs::path link_;
  char letter_ = 0;
  fs::path outside_;
};

// ---------------------------------------------------------------------------
// Argument mode with drives: the archive's directory, and the drive it
// names, become current, so the output lands beside the archive. In `arg`,
// {d} stands for the test's drive ("Y:"), {l} for it in lower case, {z} for
// the test directory as a Z: path and {zl} for that in lower case.

struct DrivePathCase {
  const char* name;
  const char* archive;  // where the archive lies, below the test directory
  const char* cwd;      // where the tool starts: below it, or null for outside
  const char* arg;
  size_t entries;
  Kind kind;
  const char* out_dir;  // where the output must land, below the test directory
  const char* base;     // the output names' base as they appear on disk
};
void PrintTo(const DrivePathCase& c, std::ostream* os) { *os << c.arg; }

class DrivePaths : public DriveTest,
                   public ::testing::WithParamInterface<DrivePathCase> {
 protected:
  std::string expand(std::string s) const {
    const std::string z = tool_path(root());
    const std::pair<std::string, std::string> keys[] = {
        {"{zl}", lower_first(z)},
        {"{z}", z},
        {"{l}", lower_first(drive())},
        {"{d}", drive()}};
    for (const auto& [key, value] : keys) {
      for (size_t at = s.find(key); at != std::string::npos;
           at = s.find(key, at + value.size()))
        s.replace(at, key.size(), value);
    }
    return s;
  }

  // Runs argument mode on the case's archive (data made from seed) and
  // expects a complete split into the case's directory, and nothing where
  // the tool was started.
  void expect_split_beside_archive(const DrivePathCase& c, uint8_t seed,
                                   const std::string& input) {
    Archive a = make_archive(c.kind, some_entries(c.entries, seed));
    put(c.archive, a.bytes);
    const fs::path cwd = c.cwd != nullptr ? root() / c.cwd : outside();
    fs::create_directories(cwd);
    Tree before = snapshot(root());

    RunResult r = run_args({expand(c.arg)}, cwd, input);

    std::string dir = c.out_dir;
    if (!dir.empty()) dir += "/";
    Split s = expected_split(a, c.kind, c.base, dir);
    expect_outcome(r, dialogue(a, c.kind, s), 0, with(before, s.files));
    EXPECT_TRUE(fs::is_empty(outside()))
        << "nothing may land where the tool started";
  }
};

TEST_P(DrivePaths, OutputLandsBesideTheArchive) {
  // Words on standard input would change the outcome if anything were asked.
  expect_split_beside_archive(GetParam(), 11, "OTHER.WLK\nXYZ\n");
}

INSTANTIATE_TEST_SUITE_P(
    E2E, DrivePaths,
    ::testing::Values(
        // The example table, drive letters mapped onto the test directory.
        DrivePathCase{"DriveSound12", "SOUND/BGM.WLK", nullptr,
                      "{d}\\SOUND\\BGM.WLK", 12, Kind::wlk, "SOUND", "BGM"},
        DrivePathCase{"DriveSound1", "SOUND/BGM.WLK", nullptr,
                      "{d}\\SOUND\\BGM.WLK", 1, Kind::wlk, "SOUND", "BGM"},
        DrivePathCase{"DriveVoices30", "DATA/VOICES.DAT", nullptr,
                      "{d}\\DATA\\VOICES.DAT", 30, Kind::dat, "DATA", "VOICE"},
        DrivePathCase{"DriveVoices1", "DATA/VOICES.DAT", nullptr,
                      "{d}\\DATA\\VOICES.DAT", 1, Kind::dat, "DATA", "VOICES"},
        DrivePathCase{"DriveSoundDat30", "DATA/SOUND.DAT", nullptr,
                      "{d}\\DATA\\SOUND.DAT", 30, Kind::dat, "DATA", "SOUND"},
        DrivePathCase{"LowerDriveRoot", "SE.MLK", nullptr, "{l}\\SE.MLK", 40,
                      Kind::mlk, "", "SE"},
        DrivePathCase{"RootPathWithDirectory", "SND/ABCDEFGH.WLK", "work",
                      "\\SND\\ABCDEFGH.WLK", 5, Kind::wlk, "SND", "ABCDE"},
        DrivePathCase{"RootPathAlone", "ABCDEFGH.WLK", "work", "\\ABCDEFGH.WLK",
                      1, Kind::wlk, "", "ABCDEFGH"},
        DrivePathCase{"RelativeBelowCurrent", "work/SND/BGM.WLK", "work",
                      "SND\\BGM.WLK", 2, Kind::wlk, "work/SND", "BGM"},
        DrivePathCase{"NoSeparator", "work/BGM.WLK", "work", "BGM.WLK", 3,
                      Kind::wlk, "work", "BGM"},
        // The drive's root is made current whatever was current on it.
        DrivePathCase{"DriveRootFromSubdirectory", "BGM.WLK", "work/deep",
                      "{d}\\BGM.WLK", 3, Kind::wlk, "", "BGM"},
        // Z: is wine's link to "/", the same drive for every test.
        DrivePathCase{"DriveZ", "SOUND/BGM.WLK", nullptr, "{z}\\SOUND\\BGM.WLK",
                      4, Kind::wlk, "SOUND", "BGM"},
        DrivePathCase{"LowerDriveZ", "SOUND/SE.MLK", nullptr,
                      "{zl}\\SOUND\\SE.MLK", 2, Kind::mlk, "SOUND", "SE"},
        // '/' separates too, alone or mixed with backslashes.
        DrivePathCase{"SlashAfterDrive", "SOUND/BGM.WLK", nullptr,
                      "{d}/SOUND/BGM.WLK", 2, Kind::wlk, "SOUND", "BGM"},
        DrivePathCase{"MixedSeparators", "A/B/BGM.DAT", nullptr,
                      "{l}\\A/B\\BGM.DAT", 2, Kind::dat, "A/B", "BGM"},
        // Drive-relative: no separator, so no directory step; the drive
        // prefix stays in the base name and the output names, which reach
        // the current directory of that drive, where the archive lies. Its
        // current directory is its root when the tool starts elsewhere.
        DrivePathCase{"DriveRelativeFromOtherDrive", "BGM.WLK", nullptr,
                      "{d}BGM.WLK", 3, Kind::wlk, "", "BGM"},
        DrivePathCase{"DriveRelativeOnCurrentDrive", "work/BGM.WLK", "work",
                      "{d}BGM.WLK", 3, Kind::wlk, "work", "BGM"},
        DrivePathCase{"LowerDriveRelative", "work/BGM.MLK", "work",
                      "{l}BGM.MLK", 1, Kind::mlk, "work", "BGM"},
        // "Y:SOUNDS.DAT" is 12 bytes: its first five, "Y:SOU", are the base.
        DrivePathCase{"DriveRelativeCutToFive", "SOUNDS.DAT", nullptr,
                      "{l}SOUNDS.DAT", 2, Kind::dat, "", "SOU"},
        // With a directory after the prefix, the directory is taken from the
        // drive's own current directory.
        DrivePathCase{"DriveRelativeDirectory", "SND/BGM.WLK", nullptr,
                      "{d}SND\\BGM.WLK", 2, Kind::wlk, "SND", "BGM"}),
    [](const auto& tp) { return std::string(tp.param.name); });

// Every byte 0x5C is a backslash, the second byte of a double-byte
// character included. "ソ" is 0x83 0x5C in Shift JIS, so in "Y:\ソBGM.WLK"
// the file-name part is "BGM.WLK" and the directory text "Y:\" and a lone
// lead byte. What Windows makes of such a directory is its own affair, so
// every archive here lies where either answer leads: in the drive's root or
// in the directory the tool starts in.
//
// The tool takes these bytes whatever code page Windows runs in, since 932
// writes the whole path. Each test still runs wine under a Japanese locale,
// made for itself with localedef, where the argument reaches wine as UTF-8,
// the terminal encoding of that locale.

class ShiftJisPaths : public DrivePaths {
 protected:
  void SetUp() override {
    DrivePaths::SetUp();
    if (IsSkipped()) return;
    locales_ = root().string() + "-locale";
    fs::create_directories(locales_);
    const std::string make = "localedef -i ja_JP -f UTF-8 '" +
                             locales_.string() +
                             "/ja_JP.UTF-8' >/dev/null 2>&1";
    ASSERT_EQ(std::system(make.c_str()), 0)
        << "localedef could not make ja_JP.UTF-8";
    saved_ = {{"LOCPATH", std::nullopt}, {"LC_ALL", std::nullopt}};
    for (auto& [name, value] : saved_) {
      const char* v = std::getenv(name.c_str());
      value = v != nullptr ? std::optional<std::string>(v) : std::nullopt;
    }
    setenv("LOCPATH", locales_.c_str(), 1);
    setenv("LC_ALL", "ja_JP.UTF-8", 1);
  }

  void TearDown() override {
    for (auto& [name, value] : saved_) {
      if (value)
        setenv(name.c_str(), value->c_str(), 1);
      else
        unsetenv(name.c_str());
    }
    std::error_code ec;
    if (!locales_.empty()) fs::remove_all(locales_, ec);
    DrivePaths::TearDown();
  }

 private:
  fs::path locales_;
  std::map<std::string, std::optional<std::string>> saved_;
};

TEST_P(ShiftJisPaths, TrailByteSeparates) {
  expect_split_beside_archive(GetParam(), 51, "");
}

INSTANTIATE_TEST_SUITE_P(
    E2E, ShiftJisPaths,
    ::testing::Values(
        DrivePathCase{"NameAfterTrailByte", "ソBGM.WLK", nullptr,
                      "{d}\\ソBGM.WLK", 3, Kind::wlk, "", "BGM"},
        DrivePathCase{"NothingAfterTrailByte", "ソ.WLK", nullptr, "{d}\\ソ.WLK",
                      2, Kind::wlk, "", ""},
        DrivePathCase{"NoDrive", "work/ソ.MLK", "work", "ソ.MLK", 2, Kind::mlk,
                      "work", ""},
        // A drive-relative name that would otherwise hold no separator.
        DrivePathCase{"DriveRelative", "ソ.DAT", nullptr, "{l}ソ.DAT", 2,
                      Kind::dat, "", ""}),
    [](const auto& tp) { return std::string(tp.param.name); });

// Names in any language. The argument reaches the tool as characters; the
// run takes them as their code page 932 bytes wherever 932 can write the
// whole path, so the byte rules give what a Japanese system gives ("音楽"
// is four bytes there, six in UTF-8), and as UTF-8 bytes where it can't
// ("ó" is not in 932). Half a character left at the end of a five-byte base
// name is dropped, in either encoding. These hold whatever code page the
// system runs in: CI runs them under an English and a Japanese locale.
INSTANTIATE_TEST_SUITE_P(
    Names, DrivePaths,
    ::testing::Values(
        DrivePathCase{"JapaneseFolder", "ゲーム音声/TONES.WLK", nullptr,
                      "{d}\\ゲーム音声\\TONES.WLK", 3, Kind::wlk, "ゲーム音声",
                      "TONES"},
        DrivePathCase{"JapaneseFolderOnZ", "ゲーム音声/SE.MLK", nullptr,
                      "{z}\\ゲーム音声\\SE.MLK", 2, Kind::mlk, "ゲーム音声", "SE"},
        // "ソ" ends in 0x5C, but the last backslash is still the real one.
        DrivePathCase{"FolderEndingInTrailByte5C", "ソフト/BGM.DAT", nullptr,
                      "{d}\\ソフト\\BGM.DAT", 2, Kind::dat, "ソフト", "BGM"},
        DrivePathCase{"AccentedFolder", "Música/TONES.WLK", nullptr,
                      "{z}\\Música\\TONES.WLK", 3, Kind::wlk, "Música", "TONES"},
        DrivePathCase{"AccentedFolderRelative", "work/Música/SE.MLK", "work",
                      "Música\\SE.MLK", 2, Kind::mlk, "work/Música", "SE"},
        // "音楽.WLK" is eight bytes in 932: the base is all but the last four.
        DrivePathCase{"JapaneseName", "音楽.WLK", nullptr, "{d}\\音楽.WLK", 4,
                      Kind::wlk, "", "音楽"},
        DrivePathCase{"JapaneseNameInJapaneseFolder", "効果/音楽.DAT", nullptr,
                      "{d}\\効果\\音楽.DAT", 2, Kind::dat, "効果", "音楽"},
        // "Canción.WLK" is twelve UTF-8 bytes: the base is its first five.
        DrivePathCase{"AccentedName", "Canción.WLK", nullptr,
                      "{d}\\Canción.WLK", 3, Kind::wlk, "", "Canci"},
        DrivePathCase{"AccentedNameOneEntry", "Canción.DAT", nullptr,
                      "{d}\\Canción.DAT", 1, Kind::dat, "", "Canción"},
        // Twelve bytes in 932; the fifth is the first half of "音".
        DrivePathCase{"FiveBytesEndInHalfCharacter", "効果音声.WLK", nullptr,
                      "{d}\\効果音声.WLK", 3, Kind::wlk, "", "効果"},
        // Twelve bytes in 932; the fifth, 0xE5, is the first half of "薔", a
        // lead byte of the second range.
        DrivePathCase{"FiveBytesEndInSecondRangeLead", "音楽薔薇.WLK", nullptr,
                      "{d}\\音楽薔薇.WLK", 3, Kind::wlk, "", "音楽"},
        // Eleven bytes in 932, and the fifth ends "い".
        DrivePathCase{"FiveBytesEndOnCharacter", "Aあいう.MLK", nullptr,
                      "{d}\\Aあいう.MLK", 2, Kind::mlk, "", "Aあい"},
        DrivePathCase{"OneEntryKeepsWholeName", "効果音声.WLK", nullptr,
                      "{d}\\効果音声.WLK", 1, Kind::wlk, "", "効果音声"},
        // With "ó" the name is UTF-8, twelve bytes; the fifth is inside "楽".
        DrivePathCase{"Utf8FiveBytesEndInHalfCharacter", "音楽ó.DAT", nullptr,
                      "{d}\\音楽ó.DAT", 2, Kind::dat, "", "音"}),
    [](const auto& tp) { return std::string(tp.param.name); });

// A path of Japanese names beyond MAX_PATH in characters (and far beyond
// the 99 bytes of DOS: over 500 in code page 932): the archive is found,
// the files land beside it, and the base name is cut as ever, to the first
// five bytes, "音音" and half of the third, which is dropped.
TEST_F(DriveTest, LongJapanesePathIsSplitBesideTheArchive) {
  const std::string sixty = [] {
    std::string s;
    for (int i = 0; i < 60; ++i) s += "音";
    return s;
  }();
  const std::string dir = sixty + "/" + sixty + "/" + sixty + "/" + sixty;
  const std::string file = sixty.substr(0, 3 * 20) + ".WLK";
  Archive a = make_wlk(some_entries(2, 81));
  put(dir + "/" + file, a.bytes);
  Tree before = snapshot(root());
  std::string path = drive() + "\\" + dir + "\\" + file;
  for (char& c : path)
    if (c == '/') c = '\\';

  RunResult r = run_args({path}, outside());

  Split s = expected_split(a, Kind::wlk, "音音", dir + "/");
  expect_outcome(r, dialogue(a, Kind::wlk, s), 0, with(before, s.files));
}

// Redirected, standard input stays bytes: Shift JIS typed as on a Japanese
// system finds the archive and names the files, and the five-byte read of
// the base name drops the half character it cuts.
TEST_F(DriveTest, RedirectedShiftJisPathAndBaseName) {
  Archive a = make_wlk(some_entries(3, 61));
  put("ゲーム/音楽.WLK", a.bytes);
  Tree before = snapshot(root());

  RunResult r = run_typed(
      console(lower_first(drive()) + "\\ゲーム\\音楽.WLK\n効果音声\n"), outside());

  Split s = expected_split(a, Kind::wlk, "効果");
  expect_run(r,
             banner() + text::path_prompt() + text::kind_wlk() + count_line(3) +
                 text::base_prompt() + progress_header() + s.counters +
                 end_message(),
             0);
  EXPECT_PRED_FORMAT2(same_tree, before, snapshot(root()));
  EXPECT_PRED_FORMAT2(same_tree, s.files, snapshot(outside()));
}

// Interactive mode never changes directory or drive: a path on another
// drive still writes into the directory the tool was started in.
TEST_F(DriveTest, InteractivePathOnAnotherDriveWritesWhereStarted) {
  Archive a = make_wlk(some_entries(2, 5));
  put("SOUND/BGM.WLK", a.bytes);
  Tree before = snapshot(root());

  RunResult r =
      run_typed(lower_first(drive()) + "\\SOUND\\BGM.WLK\nBG\n", outside());

  Split s = expected_split(a, Kind::wlk, "BG");
  expect_run(r,
             banner() + text::path_prompt() + text::kind_wlk() + count_line(2) +
                 text::base_prompt() + progress_header() + s.counters +
                 end_message(),
             0);
  EXPECT_PRED_FORMAT2(same_tree, before, snapshot(root()));
  EXPECT_PRED_FORMAT2(same_tree, s.files, snapshot(outside()));
}

// ---------------------------------------------------------------------------
// Names that differ only in case name the same file. An output name that
// reaches the archive that way is refused before anything is opened for
// writing, and the archive stays as it was.

struct CaseCollision {
  const char* name;
  const char* archive;  // below the test directory
  const char* arg;      // argument below the test directory, or null
  const char* typed;    // typed input in interactive mode, or null
  Kind kind;
  size_t entries;
  unsigned done;     // entries written before the refused one
  const char* base;  // base name of the run
};
void PrintTo(const CaseCollision& c, std::ostream* os) { *os << c.name; }

class CaseInsensitive : public DriveTest,
                        public ::testing::WithParamInterface<CaseCollision> {};

TEST_P(CaseInsensitive, OwnArchiveIsNeverEmptied) {
  const auto& c = GetParam();
  Archive a = make_archive(c.kind, some_entries(c.entries, 21));
  put(c.archive, a.bytes);
  Tree before = snapshot(root());

  RunResult r;
  std::string head = banner();
  std::string prompt;
  if (c.typed != nullptr) {
    r = run_typed(c.typed, root());
    head += text::path_prompt();
    prompt = c.entries == 1 ? text::single_prompt() : text::base_prompt();
  } else {
    r = run_args({drive() + "\\" + c.arg}, outside());
  }

  Split s = expected_split(a, c.kind, c.base);
  Tree written;
  for (unsigned i = 0; i < c.done; ++i)
    written[s.names[i]] = s.files.at(s.names[i]);
  expect_outcome(r,
                 head + kind_message(c.kind) +
                     count_line(static_cast<unsigned>(c.entries)) + prompt +
                     progress_header() + counters_upto(c.done) +
                     text::cant_create(),
                 255, with(before, written));
  EXPECT_EQ(read_file(root() / c.archive), a.bytes) << "archive changed";
}

INSTANTIATE_TEST_SUITE_P(
    E2E, CaseInsensitive,
    ::testing::Values(CaseCollision{"OneEntryWlk", "VOICE.WAV", "VOICE.WAV",
                                    nullptr, Kind::wlk, 1, 0, "VOICE"},
                      CaseCollision{"OneEntryMlk", "SONG.MID", "SONG.MID",
                                    nullptr, Kind::mlk, 1, 0, "SONG"},
                      CaseCollision{"NamedInOtherCase", "Voice.Wav",
                                    "vOICE.wAV", nullptr, Kind::wlk, 1, 0,
                                    "vOICE"},
                      CaseCollision{"SecondOutputOfThree", "X001.WAV", nullptr,
                                    "X001.WAV\nx\n", Kind::wlk, 3, 1, "x"},
                      CaseCollision{"TypedBaseName", "VOICE.WAV", nullptr,
                                    "VOICE.WAV voice\n", Kind::wlk, 1, 0,
                                    "voice"}),
    [](const auto& tp) { return std::string(tp.param.name); });

// Any other file whose name differs only in case is replaced, and keeps the
// name it had.
TEST_F(DriveTest, OtherFileInOtherCaseIsReplaced) {
  Archive a = make_wlk(some_entries(2, 31));
  put("TRACKS.WLK", a.bytes);
  put("track000.WAV", "old contents");
  Tree before = snapshot(root());

  RunResult r = run_args({drive() + "\\TRACKS.WLK"}, outside());

  Split s = expected_split(a, Kind::wlk, "TRACK");
  Tree after = before;
  after["track000.WAV"] = s.files.at("TRACK000.wav");
  after["TRACK001.wav"] = s.files.at("TRACK001.wav");
  expect_outcome(r, dialogue(a, Kind::wlk, s), 0, after);
}

// ---------------------------------------------------------------------------
// In a console window the texts are written as characters, not as Shift JIS
// bytes, so they read correctly whatever the console's code page. Wine makes
// a console of a terminal and shows it in the terminal's own encoding, so a
// run on a pseudo-terminal set to UTF-8 shows the Japanese texts as UTF-8.

struct TerminalRun {
  std::string screen;  // what reached the terminal
  int status = -1;
  // The tool fell silent without ending, and a key was pressed for it: the
  // system's "Press any key" of a console window that belongs to the run.
  bool waited_for_key = false;
  std::string after_key;  // what the terminal showed from then on
};

// Runs the command under test with args on a new pseudo-terminal in cwd,
// in the given locale, until the terminal closes. Each line of typed is
// typed, Enter included, once the screen shows one more ">" prompt; once
// everything is typed and the tool stays silent without ending, a key is
// pressed. With through_shell the tool is started by the command
// interpreter, so that the console window is the shell's as well.
TerminalRun run_on_terminal_once(const std::vector<std::string>& args,
                                 const fs::path& cwd, const std::string& locale,
                                 const std::vector<std::string>& typed,
                                 bool through_shell) {
  std::vector<std::string> words;
  std::istringstream in(std::getenv("WMDSPLIT_COMMAND"));
  for (std::string w; in >> w;) words.push_back(w);
  // "wine64 cmd /c wmdsplit.exe ...": cmd stays on the console meanwhile.
  if (through_shell) words.insert(words.end() - 1, {"cmd", "/c"});
  words.insert(words.end(), args.begin(), args.end());
  std::vector<char*> argv;
  for (auto& w : words) argv.push_back(w.data());
  argv.push_back(nullptr);
  const std::string dir = cwd.string();

  TerminalRun t;
  int master = -1;
  pid_t pid = forkpty(&master, nullptr, nullptr, nullptr);
  if (pid < 0) return t;
  if (pid == 0) {
    if (chdir(dir.c_str()) != 0) _exit(126);
    // Typed before the console reads, Enter must still arrive as CR, the
    // key itself, not as the LF the terminal would make of it.
    termios mode;
    if (!typed.empty() && tcgetattr(0, &mode) == 0) {
      mode.c_iflag &= ~static_cast<tcflag_t>(ICRNL);
      tcsetattr(0, TCSANOW, &mode);
    }
    setenv("LC_ALL", locale.c_str(), 1);
    execvp(argv[0], argv.data());
    _exit(127);
  }
  // Read until the terminal closes. A wine process started by this run
  // (a service of the prefix) may keep it open for good, so once the tool
  // has ended and the terminal has stayed quiet for a while, stop anyway.
  constexpr int kPollMs = 100;
  constexpr int kQuietPolls = 50;
  // A tool still waiting for input after this long never gets it.
  constexpr int kMaxPolls = 600;
  // Silent for this long, and not ended: the tool waits for a key.
  constexpr int kSilentPolls = 30;
  int polls = 0;
  int silent = 0;
  char buf[4096];
  int ws = 0;
  bool ended = false;
  int quiet = 0;
  size_t next_typed = 0;
  for (;;) {
    pollfd p{master, POLLIN, 0};
    int ready = poll(&p, 1, kPollMs);
    if (ready < 0 && errno == EINTR) continue;
    if (ready == 0) {
      if (!ended && waitpid(pid, &ws, WNOHANG) == pid) ended = true;
      if (!ended && !t.waited_for_key && next_typed == typed.size() &&
          ++silent >= kSilentPolls) {
        t.waited_for_key = true;
        if (write(master, "\r", 1) != 1) break;
      }
      if (!ended && ++polls >= kMaxPolls) {
        kill(pid, SIGKILL);
        break;
      }
      if (ended && ++quiet >= kQuietPolls) break;
      continue;
    }
    ssize_t got = read(master, buf, sizeof buf);
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) break;  // EIO once the terminal's last user has gone
    t.screen.append(buf, static_cast<size_t>(got));
    if (t.waited_for_key) t.after_key.append(buf, static_cast<size_t>(got));
    quiet = 0;
    silent = 0;
    const size_t prompts = static_cast<size_t>(
        std::count(t.screen.begin(), t.screen.end(), '>'));
    for (; next_typed < typed.size() && next_typed < prompts; ++next_typed) {
      const std::string keys = typed[next_typed] + "\r";
      if (write(master, keys.data(), keys.size()) !=
          static_cast<ssize_t>(keys.size()))
        break;
    }
  }
  close(master);
  if (!ended) {
    while (waitpid(pid, &ws, 0) < 0 && errno == EINTR) {
    }
  }
  t.status = WIFEXITED(ws) ? WEXITSTATUS(ws) : -1;
  return t;
}

TerminalRun run_on_terminal(const std::vector<std::string>& args,
                            const fs::path& cwd, const std::string& locale,
                            const std::vector<std::string>& typed,
                            bool through_shell = false) {
  TerminalRun t = run_on_terminal_once(args, cwd, locale, typed, through_shell);
  // Through the shell, the same failure to start shows as cmd's own words
  // instead of nothing.
  const bool shell_could_not_start =
      through_shell && t.screen.find("ShellExecuteEx failed") != std::string::npos;
  if (wine_start_failed(t.status != -1, t.status, !t.screen.empty() && !shell_could_not_start)) {
    note_wine_retry(("exit status " + std::to_string(t.status) +
                     (shell_could_not_start ? ", cmd could not start it" : ", nothing shown"))
                        .c_str());
    t = run_on_terminal_once(args, cwd, locale, typed, through_shell);
  }
  return t;
}

TerminalRun run_on_terminal(const std::string& arg, const fs::path& cwd) {
  return run_on_terminal({arg}, cwd, "C.UTF-8", {});
}

// The terminal's text without its control sequences and carriage returns.
std::string plain_text(const std::string& screen) {
  std::string s;
  for (size_t i = 0; i < screen.size(); ++i) {
    if (screen[i] == '\x1b' && i + 1 < screen.size() && screen[i + 1] == '[') {
      i += 2;
      while (i < screen.size() &&
             !std::isalpha(static_cast<unsigned char>(screen[i])))
        ++i;
      continue;
    }
    if (screen[i] != '\r') s += screen[i];
  }
  return s;
}

TEST_F(DriveTest, ConsoleWindowShowsTextsAsCharacters) {
  if (std::getenv("WMDSPLIT_COMMAND") == nullptr)
    GTEST_SKIP() << "no command to run";
  Archive a = make_wlk(some_entries(3, 41));
  put("SOUND/BGM.WLK", a.bytes);
  Tree before = snapshot(root());

  TerminalRun t = run_on_terminal(drive() + "\\SOUND\\BGM.WLK", outside());

  const std::string shown = plain_text(t.screen);
  for (const char* utf8 :
       {" VORNTAL WLK/MLK/DATファイル 分割ツール  Ver. 1.10",
        "wlk形式と判断されました。", "ファイル数： 3", " 処理済ファイル数：",
        "   3", "処理は終了しました。"}) {
    EXPECT_NE(shown.find(utf8), std::string::npos)
        << "missing: " << utf8 << "\n  shown: " << escape(shown);
  }
  // The same texts as bytes would show here as Shift JIS.
  EXPECT_EQ(shown.find(console("分割ツール")), std::string::npos);
  EXPECT_EQ(t.status, 0);
  Split s = expected_split(a, Kind::wlk, "BGM", "SOUND/");
  EXPECT_PRED_FORMAT2(same_tree, with(before, s.files), snapshot(root()));
}

// A console window that belongs to the run alone (under wine, one that no
// Windows shell shares) stays until a key is pressed, with the system's own
// line after the tool's last text; a shell's window does not wait. The
// tool's texts are the same either way.
struct PauseCase {
  const char* name;
  bool through_shell;
  std::string archive;  // "" names a missing one
  bool waits;
};
void PrintTo(const PauseCase& c, std::ostream* os) { *os << c.name; }

class ConsolePause : public DriveTest, public ::testing::WithParamInterface<PauseCase> {};

TEST_P(ConsolePause, WindowOfItsOwnWaitsForAKey) {
  if (std::getenv("WMDSPLIT_COMMAND") == nullptr)
    GTEST_SKIP() << "no command to run";
  const PauseCase& c = GetParam();
  put("SOUND/BGM.WLK", make_wlk(some_entries(2, 43)).bytes);
  TerminalRun t = run_on_terminal({drive() + "\\SOUND\\" + c.archive}, outside(), "C.UTF-8",
                                  {}, c.through_shell);
  const std::string shown = plain_text(t.screen);
  const std::string last = c.archive == "BGM.WLK" ? "処理は終了しました。\n"
                                                  : "ファイルが見つかりません。\n";
  EXPECT_NE(shown.find(last), std::string::npos) << "shown: " << escape(shown);
  EXPECT_EQ(t.waited_for_key, c.waits) << "shown: " << escape(shown);
  if (c.waits) {
    // The system's "Press any key" line, on a line of its own.
    EXPECT_EQ(shown.find(last) + last.size() < shown.size(), true) << escape(shown);
  }
  EXPECT_EQ(t.status, c.archive == "BGM.WLK" ? 0 : 255);
}

INSTANTIATE_TEST_SUITE_P(
    E2E, ConsolePause,
    ::testing::Values(PauseCase{"OwnWindowComplete", false, "BGM.WLK", true},
                      PauseCase{"OwnWindowFailure", false, "NONE.WLK", true},
                      PauseCase{"ShellWindowComplete", true, "BGM.WLK", false},
                      PauseCase{"ShellWindowFailure", true, "NONE.WLK", false}),
    [](const auto& tp) { return std::string(tp.param.name); });

// Typed in a console window, a path and a base name are read as characters
// and taken by the same rule as the argument: Shift JIS bytes where 932 can
// write them, UTF-8 bytes where it can't, so the five-byte read of the base
// name counts those bytes and drops the half character it cuts. The
// terminal shows UTF-8 in the run's own locale when that is a UTF-8 one.

struct TypedNamesCase {
  const char* name;
  const char* archive;  // below the test directory
  const char* path;     // typed, after the drive
  const char* base;     // typed
  const char* out;      // the base of the files written
};
void PrintTo(const TypedNamesCase& c, std::ostream* os) { *os << c.name; }

class ConsoleTyping : public DriveTest,
                      public ::testing::WithParamInterface<TypedNamesCase> {
 protected:
  static std::string locale() {
    const char* v = std::getenv("LC_ALL");
    if (v != nullptr && std::strstr(v, "UTF-8") != nullptr) return v;
    return "C.UTF-8";
  }
};

TEST_P(ConsoleTyping, TypedNamesReachTheFiles) {
  if (std::getenv("WMDSPLIT_COMMAND") == nullptr)
    GTEST_SKIP() << "no command to run";
  const auto& c = GetParam();
  Archive a = make_wlk(some_entries(3, 71));
  put(c.archive, a.bytes);
  Tree before = snapshot(root());

  TerminalRun t = run_on_terminal({}, outside(), locale(),
                                  {drive() + c.path, c.base});

  const std::string shown = plain_text(t.screen);
  EXPECT_NE(shown.find("処理は終了しました。"), std::string::npos)
      << "shown: " << escape(shown);
  EXPECT_EQ(t.status, 0);
  EXPECT_PRED_FORMAT2(same_tree, before, snapshot(root()));
  Split s = expected_split(a, Kind::wlk, c.out);
  EXPECT_PRED_FORMAT2(same_tree, s.files, snapshot(outside()));
}

INSTANTIATE_TEST_SUITE_P(
    E2E, ConsoleTyping,
    ::testing::Values(
        TypedNamesCase{"Japanese", "ゲーム/音楽.WLK", "\\ゲーム\\音楽.WLK",
                       "効果音声", "効果"},
        TypedNamesCase{"JapaneseFiveBytesWhole", "ゲーム/音楽.WLK",
                       "\\ゲーム\\音楽.WLK", "Aあいう", "Aあい"},
        // The fifth byte, 0xE5, is the lead byte of "薔", of the second range.
        TypedNamesCase{"JapaneseSecondRangeLeadCut", "ゲーム/音楽.WLK",
                       "\\ゲーム\\音楽.WLK", "音楽薔薇", "音楽"},
        TypedNamesCase{"AccentedHalfCharacter", "Música/Canción.WLK",
                       "\\Música\\Canción.WLK", "ÑÑÑ", "ÑÑ"},
        TypedNamesCase{"AccentedFiveBytesWhole", "Música/Canción.WLK",
                       "\\Música\\Canción.WLK", "Ñoño", "Ñoñ"}),
    [](const auto& tp) { return std::string(tp.param.name); });

}  // namespace
}  // namespace e2e
