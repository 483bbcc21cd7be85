// Paths beyond MAX_PATH go to Windows in their "\\?\" form: a drive path
// with the prefix before it, a share's path as "\\?\UNC\...", and one that
// already has the form as it is.
#include "platform/long_path_form.h"

#include <gtest/gtest.h>

namespace {

TEST(LongPathForm, PrefixFitsThePathsKind) {
  const std::pair<std::wstring, std::wstring> cases[] = {
      {L"C:\\Users\\a\\BGM.WLK", L"\\\\?\\C:\\Users\\a\\BGM.WLK"},
      {L"\\\\server\\share\\BGM.WLK", L"\\\\?\\UNC\\server\\share\\BGM.WLK"},
      {L"\\\\?\\C:\\BGM.WLK", L"\\\\?\\C:\\BGM.WLK"},
      {L"\\\\?\\UNC\\server\\share\\x", L"\\\\?\\UNC\\server\\share\\x"},
  };
  for (const auto& [full, form] : cases) EXPECT_EQ(wmd::extended_length_form(full), form);
}

}  // namespace

// The ordinary form while the full path fits in MAX_PATH (259 characters and
// the NUL), the "\\?\" form from 260 characters on, up to the 32,767 that
// the wide file functions take at most.
TEST(LongPathForm, BeyondMaxPathTheNameGoesInTheExtendedForm) {
  const std::wstring dir = L"C:\\";
  const auto full_of = [&](size_t chars) { return dir + std::wstring(chars - dir.size(), L'n'); };
  struct Case {
    size_t full_chars;
    bool directory_kept;
    enum { kName, kFull, kExtended } handed;
  } cases[] = {
      {40, false, Case::kName},      {259, false, Case::kName},      {260, false, Case::kExtended},
      {261, false, Case::kExtended}, {1000, false, Case::kExtended}, {32767, false, Case::kExtended},
      // A current directory that Windows could not hold: the full path, as
      // the name alone would be taken from another directory.
      {40, true, Case::kFull},       {259, true, Case::kFull},       {260, true, Case::kExtended},
  };
  const std::wstring name = L"n";
  for (const Case& c : cases) {
    const std::wstring full = full_of(c.full_chars);
    const std::wstring want = c.handed == Case::kName   ? name
                              : c.handed == Case::kFull ? full
                                                        : L"\\\\?\\" + full;
    EXPECT_EQ(wmd::system_path_form(name, full, c.directory_kept), want)
        << c.full_chars << " characters, directory kept: " << c.directory_kept;
  }
  // A share's long path, and names that need nothing done to them.
  const std::wstring share = L"\\\\server\\share\\" + std::wstring(300, L's');
  EXPECT_EQ(wmd::system_path_form(L"s", share, false), L"\\\\?\\UNC\\" + share.substr(2));
  EXPECT_EQ(wmd::system_path_form(L"\\\\?\\C:\\x", full_of(300), false), L"\\\\?\\C:\\x");
  EXPECT_EQ(wmd::system_path_form(L"", full_of(300), true), L"");
}
