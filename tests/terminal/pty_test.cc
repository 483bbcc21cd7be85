// The bytes the tool sends to a terminal, caught on a pseudo-terminal, in
// one locale after another: converted to the locale's codeset when that is
// not Shift JIS, the very Shift JIS bytes otherwise; and into a pipe always
// the Shift JIS bytes, whatever the locale.
#include <iconv.h>

#include <optional>
#include <stdexcept>

#include <gtest/gtest.h>

#include "child.h"
#include "fixture.h"
#include "support/cannot_set_up.h"
#include "support/line_ends.h"
#include "wording.h"

namespace term {
namespace {

// The wording in another codeset, converted by iconv.
std::string encode(const std::string& utf8, const std::string& codeset) {
  if (codeset == "UTF-8") return utf8;
  iconv_t cd = iconv_open(codeset.c_str(), "UTF-8");
  if (cd == reinterpret_cast<iconv_t>(-1)) throw std::runtime_error("no iconv for " + codeset);
  std::string in = utf8, out(utf8.size() * 2 + 16, '\0');
  char* ip = in.data();
  char* op = out.data();
  size_t il = in.size(), ol = out.size();
  size_t r = iconv(cd, &ip, &il, &op, &ol);
  iconv_close(cd);
  if (r == static_cast<size_t>(-1)) throw std::runtime_error("cannot encode " + utf8);
  out.resize(out.size() - ol);
  return out;
}

// What argument mode prints for a three-entry WLK archive, every text in
// codeset.
std::string split_of_three(const std::string& codeset) {
  std::string s;
  for (const std::string& text :
       {says::kBanner + "\n\n", says::kKindWlk + "\n", says::count_line(3) + "\n",
        "\n" + says::kCaption + "\n", std::string("      個のファイルを処理しました。\r")}) {
    s += encode(text, codeset);
  }
  s += "   1\r   2\r   3\r";
  return s + encode("\n\n" + says::kEnd + "\n", codeset);
}

const std::string kClear = "\x1b[H\x1b[2J";

// Locales built from the system's locale sources into a directory of the
// suite's own, for codesets that no locale installed here may have.
class PrivateLocales {
 public:
  static PrivateLocales& get() {
    static PrivateLocales p;
    return p;
  }
  // The locale name, or nothing when localedef can't build it here.
  std::optional<std::string> build(const std::string& charmap, const std::string& name) {
    if (fs::exists(dir_.path() / name / "LC_CTYPE")) return name;
    // localedef warns about (and exits 1 on) non-ASCII charmaps such as
    // Shift JIS; what counts is whether the locale was written.
    run_piped({"localedef", "-c", "-i", "ja_JP", "-f", charmap,
               (dir_.path() / name).string()});
    if (!fs::exists(dir_.path() / name / "LC_CTYPE")) return std::nullopt;
    return name;
  }
  std::string path() const { return dir_.path().string(); }

 private:
  ScratchDir dir_;
};

struct LocaleCase {
  const char* label;
  Env env;
  std::string codeset;         // what the texts must be written in
  const char* private_charmap;  // build this locale first (LOCPATH), or null
};

std::ostream& operator<<(std::ostream& os, const LocaleCase& c) { return os << c.label; }

class OnPty : public ::testing::TestWithParam<LocaleCase> {};

TEST_P(OnPty, TextsComeInTheLocalesCodeset) {
  const LocaleCase& c = GetParam();
  Env env = c.env;
  if (c.private_charmap != nullptr) {
    std::optional<std::string> name =
        PrivateLocales::get().build(c.private_charmap, c.env.front().second);
    if (!name) CANNOT_SET_UP("localedef can't build a " << c.private_charmap << " locale");
    env.push_back({"LOCPATH", PrivateLocales::get().path()});
  }
  ScratchDir dir;
  write_file((dir.path() / "SE.WLK").string(), plain_wlk(3));
  Outcome o = run_on_pty({tool(), "SE.WLK"}, dir.path(), env);
  EXPECT_TRUE(o.exited);
  EXPECT_EQ(o.status, 0);
  EXPECT_EQ(o.err, "");
  EXPECT_EQ(o.out, kClear + line_ends::with_crlf(split_of_three(c.codeset)));
}

INSTANTIATE_TEST_SUITE_P(
    Terminal, OnPty,
    ::testing::Values(
        LocaleCase{"Utf8ByLcAll", {{"LC_ALL", "C.UTF-8"}}, "UTF-8", nullptr},
        LocaleCase{"Utf8ByLang", {{"LANG", "C.UTF-8"}}, "UTF-8", nullptr},
        LocaleCase{"Utf8ByLcCtypeAlone", {{"LANG", "C"}, {"LC_CTYPE", "C.UTF-8"}},
                   "UTF-8", nullptr},
        // ASCII can't hold the Japanese texts: they go out as they are.
        LocaleCase{"CLocale", {{"LC_ALL", "C"}}, "CP932", nullptr},
        LocaleCase{"NoLocaleAtAll", {}, "CP932", nullptr},
        // A locale that isn't installed (as in containers) still names its
        // codeset; iconv needs no locale for UTF-8.
        LocaleCase{"MissingUtf8Locale", {{"LANG", "en_US.UTF-8"}}, "UTF-8", nullptr},
        LocaleCase{"MissingUtf8LocaleByLcAll", {{"LC_ALL", "xx_XX.utf8@euro"}}, "UTF-8",
                   nullptr},
        LocaleCase{"MissingUtf8LocaleByLcCtype", {{"LC_CTYPE", "en_GB.UTF-8"}}, "UTF-8",
                   nullptr},
        // Any other codeset of a missing locale leaves the C locale in force.
        LocaleCase{"MissingLatin1Locale", {{"LANG", "xx_XX.ISO-8859-1"}}, "CP932", nullptr},
        LocaleCase{"MissingLocaleWithoutCodeset", {{"LANG", "xx_XX"}}, "CP932", nullptr},
        LocaleCase{"ShiftJisLocale", {{"LC_ALL", "ja_JP.SJIS"}}, "CP932", "SHIFT_JIS"},
        LocaleCase{"EucJpLocale", {{"LC_ALL", "ja_JP.EUC-JP"}}, "EUC-JP", "EUC-JP"}),
    [](const auto& info) { return std::string(info.param.label); });

// Into a pipe nothing is converted and nothing clears a screen, even in a
// UTF-8 locale.
TEST(IntoPipe, Utf8LocaleChangesNoByte) {
  ScratchDir dir;
  const std::string archive = (dir.path() / "SE.WLK").string();
  write_file(archive, plain_wlk(3));
  Outcome o = run_piped({tool(), archive}, {{"LC_ALL", "C.UTF-8"}});
  EXPECT_EQ(o.status, 0);
  EXPECT_EQ(o.err, "");
  EXPECT_EQ(o.out, split_of_three("CP932"));
}

}  // namespace
}  // namespace term

namespace term {
namespace {

// Whether the texts are converted follows standard output alone: a pipe on
// standard input changes nothing while the output is a terminal, and a
// terminal on standard input converts nothing that goes into a pipe.
struct SplitStreamsCase {
  const char* label;
  OnTerminal which;
  std::string expected_out;
};

std::ostream& operator<<(std::ostream& os, const SplitStreamsCase& c) { return os << c.label; }

class OneStreamOnPty : public ::testing::TestWithParam<SplitStreamsCase> {};

TEST_P(OneStreamOnPty, OutputAloneDecidesTheConversion) {
  const SplitStreamsCase& c = GetParam();
  ScratchDir dir;
  write_file((dir.path() / "SE.WLK").string(), plain_wlk(3));
  Outcome o = run_on_pty({tool(), "SE.WLK"}, dir.path(), {{"LC_ALL", "C.UTF-8"}}, c.which);
  EXPECT_TRUE(o.exited);
  EXPECT_EQ(o.status, 0);
  EXPECT_EQ(o.err, "");
  EXPECT_EQ(o.out, c.expected_out);
}

INSTANTIATE_TEST_SUITE_P(
    Terminal, OneStreamOnPty,
    ::testing::Values(
        SplitStreamsCase{"InputPipedOutputOnTerminal", OnTerminal::output_only,
                         kClear + line_ends::with_crlf(split_of_three("UTF-8"))},
        SplitStreamsCase{"InputOnTerminalOutputPiped", OnTerminal::input_only,
                         split_of_three("CP932")}),
    [](const auto& info) { return std::string(info.param.label); });

}  // namespace
}  // namespace term

namespace term {
namespace {

// On a terminal the run ends at the start of a line, so that the shell's
// prompt does not land after a failure message; into a pipe the bytes stay
// the tool's own.
TEST(RunEnd, FailureMessageIsFollowedByALineEndOnATerminalOnly) {
  ScratchDir dir;
  Outcome tty = run_on_pty({tool(), "MISSING.WLK"}, dir.path(), {{"LC_ALL", "C.UTF-8"}});
  EXPECT_EQ(tty.status, 255);
  EXPECT_EQ(tty.out, kClear + line_ends::with_crlf(says::kBanner + "\n\n" + says::kNotFound + "\n"));
  Outcome piped = run_piped({tool(), (dir.path() / "MISSING.WLK").string()},
                            {{"LC_ALL", "C.UTF-8"}});
  EXPECT_EQ(piped.status, 255);
  EXPECT_EQ(piped.out, encode(says::kBanner + "\n\n" + says::kNotFound, "CP932"));
}

}  // namespace
}  // namespace term
