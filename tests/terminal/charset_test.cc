// The conversion of console texts for terminals: which locales need it, that
// every text of the tool comes out as its Japanese wording, and that a text
// the converter can't handle goes out as the very bytes it was.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "text/locale_names.h"
#include "platform/terminal_charset-posix.h"
#include "text/messages.h"
#include "support/wordings.h"

namespace {

struct CodesetCase {
  const char* name;
  bool shift_jis;
};

std::ostream& operator<<(std::ostream& os, const CodesetCase& c) {
  return os << '"' << c.name << '"';
}

class CodesetNames : public ::testing::TestWithParam<CodesetCase> {};

TEST_P(CodesetNames, ShiftJisInAnySpelling) {
  EXPECT_EQ(wmd::is_shift_jis_codeset(GetParam().name), GetParam().shift_jis)
      << GetParam().name;
}

INSTANTIATE_TEST_SUITE_P(
    Terminal, CodesetNames,
    ::testing::Values(
        CodesetCase{"SHIFT_JIS", true}, CodesetCase{"Shift_JIS", true},
        CodesetCase{"shift-jis", true}, CodesetCase{"SHIFTJIS", true},
        CodesetCase{"SJIS", true}, CodesetCase{"s-jis", true},
        CodesetCase{"CP932", true}, CodesetCase{"cp_932", true},
        CodesetCase{"WINDOWS-31J", true},
        // Near misses and the codesets of everyday locales.
        CodesetCase{"UTF-8", false}, CodesetCase{"EUC-JP", false},
        CodesetCase{"ANSI_X3.4-1968", false}, CodesetCase{"ISO-8859-1", false},
        CodesetCase{"CP936", false}, CodesetCase{"SHIFT_JISX0213", false},
        CodesetCase{"SJIS-OPEN", false}, CodesetCase{"CP9320", false},
        CodesetCase{"", false}));

TEST(TerminalText, EveryConsoleTextReadsAsItsWordingInUtf8) {
  const std::vector<wording::Wording> all = wording::from_source();
  ASSERT_EQ(all.size(), wording::compiled().size()) << "texts and wordings out of step";
  wmd::CharsetConverter utf8("UTF-8");
  ASSERT_TRUE(utf8.usable());
  for (const auto& [name, bytes] : wording::compiled()) {
    EXPECT_EQ(std::string(utf8.convert(bytes)), wording::of(all, name)) << name;
  }
}

struct FallbackCase {
  const char* label;
  const char* codeset;
  std::string text;
};

std::ostream& operator<<(std::ostream& os, const FallbackCase& c) {
  return os << c.label;
}

class Unconvertible : public ::testing::TestWithParam<FallbackCase> {};

// The text goes out unchanged, and the converter is fit for the next text.
TEST_P(Unconvertible, GoesOutAsItsOwnBytes) {
  const auto& c = GetParam();
  wmd::CharsetConverter conv(c.codeset);
  EXPECT_EQ(std::string(conv.convert(c.text)), c.text) << c.label;
  if (conv.usable()) {
    EXPECT_EQ(std::string(conv.convert("   12\r")), "   12\r") << c.label;
  }
}

INSTANTIATE_TEST_SUITE_P(
    Terminal, Unconvertible,
    ::testing::Values(
        FallbackCase{"codeset unknown to iconv", "NO-SUCH-CODESET",
                     wmd::text::kNotFound},
        FallbackCase{"Japanese on an ASCII terminal", "ANSI_X3.4-1968",
                     wmd::text::kEndMessage},
        FallbackCase{"Japanese on a Latin-1 terminal", "ISO-8859-1",
                     wmd::text::kBanner},
        FallbackCase{"lead byte cut off at the end", "UTF-8",
                     std::string("abc\x83")},
        FallbackCase{"lead byte before a line feed", "UTF-8",
                     std::string("\x83\n")},
        FallbackCase{"unassigned double-byte code", "UTF-8",
                     std::string("\x82\xA0\x85\x40")},
        FallbackCase{"byte that begins no character", "UTF-8",
                     std::string("\xA0 x")}));

TEST(TerminalText, UnknownCodesetLeavesTheConverterUnusable) {
  EXPECT_FALSE(wmd::CharsetConverter("NO-SUCH-CODESET").usable());
  EXPECT_TRUE(wmd::CharsetConverter("EUC-JP").usable());
}

TEST(TerminalText, AnEmptyTextStaysEmpty) {
  wmd::CharsetConverter utf8("UTF-8");
  EXPECT_EQ(utf8.convert(""), "");
}

// Half-width katakana grow from one byte to three: a long run of them must
// come out whole.
TEST(TerminalText, TextsThatGrowComeOutWhole) {
  wmd::CharsetConverter utf8("UTF-8");
  std::string kana, expected;
  for (int i = 0; i < 300; ++i) {
    kana += "\xB1";
    expected += "ｱ";
  }
  EXPECT_EQ(std::string(utf8.convert(kana)), expected);
}

// A stateful codeset is back in its initial state at the end of every text,
// so the next text (a bare counter, say) reads as ASCII.
TEST(TerminalText, StatefulCodesetEndsEachTextInAscii) {
  wmd::CharsetConverter jis("ISO-2022-JP");
  ASSERT_TRUE(jis.usable());
  const std::string failure(jis.convert(wmd::text::kNotFound));
  ASSERT_GE(failure.size(), 3u);
  EXPECT_EQ(failure.substr(failure.size() - 3), "\x1b(B");
  EXPECT_EQ(std::string(jis.convert("   7\r")), "   7\r");
}

// A text given up half way leaves no shift state behind: the next text
// announces its own double-byte characters again.
TEST(TerminalText, StatefulCodesetStartsAfreshAfterAFailure) {
  wmd::CharsetConverter jis("ISO-2022-JP");
  ASSERT_TRUE(jis.usable());
  const std::string broken = "\x82\xA0\x85\x40";
  EXPECT_EQ(std::string(jis.convert(broken)), broken);
  EXPECT_EQ(std::string(jis.convert(wmd::text::kNotFound)).substr(0, 3), "\x1b$B");
}

}  // namespace
