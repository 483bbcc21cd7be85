// What the tool reads from a locale's name alone, where the locale may not
// be installed: its codeset, whether that is UTF-8, whether it is Japanese.
#include "platform/locale_environment-posix.h"
#include "text/locale_names.h"

#include <gtest/gtest.h>

namespace {

TEST(LocaleNames, Codeset) {
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"en_US.UTF-8", "UTF-8"}, {"de_DE.utf8@euro", "utf8"}, {"ja_JP.eucJP", "eucJP"},
      {"C", ""},                {"ja_JP", ""},                {"", ""},
      {"sr_RS@latin", ""},
  };
  for (const auto& [locale, codeset] : cases) EXPECT_EQ(wmd::codeset_of(locale), codeset) << locale;
}

TEST(LocaleNames, Utf8) {
  for (const char* yes : {"UTF-8", "utf8", "Utf_8", "UTF8"}) EXPECT_TRUE(wmd::is_utf8_codeset(yes)) << yes;
  for (const char* no : {"", "UTF-16", "ISO-8859-1", "UTF-8x"}) EXPECT_FALSE(wmd::is_utf8_codeset(no)) << no;
}

TEST(LocaleNames, Japanese) {
  for (const char* yes : {"ja", "ja_JP", "ja_JP.UTF-8", "ja.SJIS", "ja@x"})
    EXPECT_TRUE(wmd::is_japanese_locale(yes)) << yes;
  for (const char* no : {"", "j", "jam_JM", "en_US.UTF-8", "C", "JA_JP"})
    EXPECT_FALSE(wmd::is_japanese_locale(no)) << no;
}

// LC_ALL, then the category's own variable, then LANG; an empty one counts
// as unset.
TEST(LocaleNames, CategoryPrecedence) {
  struct Case {
    const char* all;
    const char* ctype;
    const char* lang;
    const char* result;
  };
  const Case cases[] = {
      {"C.UTF-8", "ja_JP", "de_DE", "C.UTF-8"}, {nullptr, "ja_JP", "de_DE", "ja_JP"},
      {"", "", "de_DE", "de_DE"},               {nullptr, nullptr, nullptr, ""},
  };
  for (const Case& c : cases) {
    for (const auto& [name, value] : {std::pair{"LC_ALL", c.all}, std::pair{"LC_CTYPE", c.ctype},
                                      std::pair{"LANG", c.lang}}) {
      if (value == nullptr)
        unsetenv(name);
      else
        setenv(name, value, 1);
    }
    EXPECT_EQ(wmd::locale_of_category("LC_CTYPE"), c.result);
  }
}

}  // namespace
