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
