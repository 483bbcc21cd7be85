// The words the command line takes besides an archive: --help and -h (and
// /? on Windows) print the usage in the user's language, --version the
// version and licence; each ends with exit 0 and touches no file. Any other
// first argument, ./--help among them, is an archive.

#include "harness.h"

namespace e2e {
namespace {

const std::string kUsageEnglish =
    "Usage: wmdsplit [ARCHIVE]\n"
    "       wmdsplit --help | --version\n"
    "Splits a WLK, MLK or DAT sound archive into one file per entry.\n"
    "  wmdsplit ARCHIVE  writes the files beside ARCHIVE, named after it.\n"
    "  wmdsplit          asks for the archive and a base name; writes them here.\n"
    "Exit status: 0 after a complete run, 255 after a failure.\n"
    "Manual: man wmdsplit (on Windows, manual.html beside wmdsplit.exe).\n";

const std::string kUsageJapanese =
    "使い方: wmdsplit [アーカイブ]\n"
    "        wmdsplit --help | --version\n"
    "WLK/MLK/DATファイルを、エントリごとのファイルに分割します。\n"
    "  wmdsplit アーカイブ  アーカイブの隣に、その名前で分割したファイルを作ります。\n"
    "  wmdsplit             アーカイブと出力名を尋ね、現在のディレクトリに作ります。\n"
    "終了ステータス: 正常に終了すると 0、失敗すると 255。\n"
    "マニュアル: man wmdsplit（Windows では wmdsplit.exe の隣の manual-ja.html）\n";

const std::string kVersion = "wmdsplit " WMDSPLIT_VERSION
                             "\n"
                             "Copyright (c) the wmdsplit authors\n"
                             "MIT License: free to use, copy, change and pass on; no warranty.\n";

using Locale = std::vector<std::pair<std::string, std::string>>;

struct OptionCase {
  const char* name;
  std::vector<std::string> args;
  Locale locale;
  std::string out;  // as UTF-8 wording
};
void PrintTo(const OptionCase& c, std::ostream* os) { *os << c.name; }

class Option : public ToolTest, public ::testing::WithParamInterface<OptionCase> {};

TEST_P(Option, AnswersAndEnds) {
  const OptionCase& c = GetParam();
  if (dos_reports_japan() && c.out == kUsageEnglish)
    GTEST_SKIP() << "the PC-98 reports Japan as its country, whatever the locale";
  put("SE.WLK", make_wlk({Entry{pattern(9, 1)}}).bytes);
  Tree before = snapshot(root());
  Steering steer;
  steer.locale = c.locale;
  RunResult r = run_tool(c.args, "SE.WLK\nABC\n", root(), steer);
  expect_outcome(r, console(c.out), 0, before);
}

const Locale kEnglish = {{"LC_ALL", "C.UTF-8"}};
const Locale kJapanese = {{"LC_ALL", "ja_JP.UTF-8"}};

INSTANTIATE_TEST_SUITE_P(
    E2E, Option,
    ::testing::Values(OptionCase{"HelpEnglish", {"--help"}, kEnglish, kUsageEnglish},
                      OptionCase{"ShortHelpEnglish", {"-h"}, kEnglish, kUsageEnglish},
                      OptionCase{"HelpJapanese", {"--help"}, kJapanese, kUsageJapanese},
                      OptionCase{"ShortHelpJapanese", {"-h"}, kJapanese, kUsageJapanese},
                      // The messages' locale decides (under wine, the Windows
                      // language it gives; in DOSBox, the country DOS reports,
                      // which tests/dos/run-in-dosbox takes from it): LC_ALL,
                      // LC_MESSAGES, LANG.
                      OptionCase{"JapaneseByLang", {"--help"}, {{"LANG", "ja_JP.UTF-8"}},
                                 kUsageJapanese},
                      OptionCase{"EnglishByLcAllOverLang", {"--help"},
                                 {{"LANG", "ja_JP.UTF-8"}, {"LC_ALL", "C.UTF-8"}}, kUsageEnglish},
                      OptionCase{"JapaneseByLcMessages", {"--help"},
                                 {{"LANG", "C.UTF-8"}, {"LC_MESSAGES", "ja_JP.UTF-8"}},
                                 kUsageJapanese},
                      OptionCase{"EnglishWithoutLocale", {"--help"}, {}, kUsageEnglish},
                      // Further arguments are ignored, as after an archive.
                      OptionCase{"HelpThenMore", {"--help", "SE.WLK"}, kEnglish, kUsageEnglish},
                      OptionCase{"Version", {"--version"}, kEnglish, kVersion},
                      OptionCase{"VersionJapanese", {"--version"}, kJapanese, kVersion}),
    [](const auto& tp) { return std::string(tp.param.name); });

// Words that only look like the options name archives: the run opens them.
struct ArchiveWordCase {
  const char* name;
  std::string arg;
  bool present;  // a file of that name lies in the test directory
};
void PrintTo(const ArchiveWordCase& c, std::ostream* os) { *os << c.name; }

class NotAnOption : public ToolTest, public ::testing::WithParamInterface<ArchiveWordCase> {};

TEST_P(NotAnOption, IsAnArchive) {
  const ArchiveWordCase& c = GetParam();
  // A file called --help has the kind letter 'e': it is opened, then
  // refused by its kind.
  if (c.present) put(c.arg.substr(2), make_wlk({Entry{pattern(9, 1)}}).bytes);
  Tree before = snapshot(root());
  RunResult r = run_args({tool_path(c.arg)}, root());
  expect_outcome(r, text::banner() + (c.present ? text::bad_kind() : text::not_found()), 255,
                 before);
}

INSTANTIATE_TEST_SUITE_P(
    E2E, NotAnOption,
    ::testing::Values(ArchiveWordCase{"DotSlashHelp", "./--help", true},
                      ArchiveWordCase{"DotSlashShortHelp", "./-h", true},
                      ArchiveWordCase{"DotSlashVersion", "./--version", false},
                      ArchiveWordCase{"UpperCaseHelp", "--HELP", false},
                      ArchiveWordCase{"HelpWithMore", "--helpme", false}),
    [](const auto& tp) { return std::string(tp.param.name); });

// An archive named by its path with ./ before it is split as ever.
TEST_F(ToolTest, ArchiveAfterDotSlashIsSplit) {
  Archive a = make_wlk({Entry{pattern(9, 1)}, Entry{pattern(12, 2)}});
  put("SE.WLK", a.bytes);
  Tree before = snapshot(root());
  RunResult r = run_args({tool_path("./SE.WLK"), "--help"}, root());
  Split s = expected_split(a, Kind::wlk, "SE");
  expect_outcome(r,
                 text::banner() + text::kind_wlk() + text::count_line(2) +
                     text::progress_header() + s.counters + text::end_message(),
                 0, with(before, s.files));
}

// "/?" asks for the usage where the system's own commands take it (Windows
// and DOS); on POSIX it is a path like any other, and names no file.
TEST_F(ToolTest, SlashQuestionMark) {
  Tree before = snapshot(root());
  Steering steer;
  steer.locale = kEnglish;
  RunResult r = run_tool({"/?"}, "", root(), steer);
  if (dos_reports_japan())
    expect_outcome(r, console(kUsageJapanese), 0, before);
  else if (windows_tool() || dos_tool())
    expect_outcome(r, console(kUsageEnglish), 0, before);
  else
    expect_outcome(r, text::banner() + text::not_found(), 255, before);
}

}  // namespace
}  // namespace e2e
