// Every console text is stored as Shift JIS bytes beside its Japanese
// wording. Converting each wording with iconv must give exactly the bytes
// the tool writes.
#include <iconv.h>

#include <string>

#include <gtest/gtest.h>

#include "support/wordings.h"

namespace {

std::string to_cp932(const std::string& utf8) {
  iconv_t cd = iconv_open("CP932", "UTF-8");
  EXPECT_NE(cd, reinterpret_cast<iconv_t>(-1));
  std::string in = utf8, out(utf8.size() * 2 + 16, '\0');
  char* src = in.data();
  char* dst = out.data();
  size_t src_left = in.size(), dst_left = out.size();
  size_t r = iconv(cd, &src, &src_left, &dst, &dst_left);
  iconv_close(cd);
  EXPECT_NE(r, static_cast<size_t>(-1)) << "cannot convert: " << utf8;
  out.resize(out.size() - dst_left);
  return out;
}

TEST(ConsoleTexts, EachWordingConvertsToItsStoredBytes) {
  const std::vector<wording::Wording> all = wording::from_source();
  // Every text the tool has stands in the source with its wording.
  ASSERT_EQ(all.size(), wording::compiled().size()) << "texts and wordings out of step";
  for (const auto& [name, bytes] : wording::compiled()) {
    const std::string utf8 = wording::of(all, name);
    ASSERT_FALSE(utf8.empty()) << name << " has no wording above it";
    EXPECT_EQ(to_cp932(utf8), bytes) << name;
  }
}

}  // namespace

namespace {

// The banner's version is the project's: the one place it is written.
TEST(ConsoleTexts, BannerCarriesTheProjectVersion) {
  const std::string banner = wmd::text::kBanner;
  EXPECT_NE(banner.find("  Ver. " WMDSPLIT_VERSION "\n\n"), std::string::npos) << banner;
}

}  // namespace
