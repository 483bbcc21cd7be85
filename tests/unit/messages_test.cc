// Every console text is stored as Shift JIS bytes beside its Japanese
// wording. Converting each wording with iconv must give exactly the bytes
// the tool writes.
#include <iconv.h>

#include <fstream>
#include <map>
#include <regex>
#include <sstream>
#include <string>

#include <gtest/gtest.h>

#include "run/messages.h"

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

std::string unescape(const std::string& s) {
  std::string out;
  for (size_t i = 0; i < s.size(); ++i) {
    if (s[i] == '\\' && i + 1 < s.size()) {
      char c = s[++i];
      out += c == 'n' ? '\n' : c == 'r' ? '\r' : c;
    } else {
      out += s[i];
    }
  }
  return out;
}

#define TEXT(name) {#name, wmd::text::name}
const std::map<std::string, std::string> kCompiled = {
    TEXT(kBanner),        TEXT(kPathPrompt),    TEXT(kNotFound),
    TEXT(kCountLine),     TEXT(kSinglePrompt1), TEXT(kSinglePrompt2),
    TEXT(kBasePrompt),    TEXT(kProgressCaption), TEXT(kProgressLine),
    TEXT(kProgressCounter), TEXT(kEndMessage),  TEXT(kKindWlkLower),
    TEXT(kKindWlkUpper),  TEXT(kKindMlkLower),  TEXT(kKindMlkUpper),
    TEXT(kKindDatLower),  TEXT(kKindDatUpper),  TEXT(kUnknownKind),
    TEXT(kCannotCreate),
};
#undef TEXT

TEST(ConsoleTexts, EachWordingConvertsToItsStoredBytes) {
  std::ifstream file(WMDSPLIT_SOURCE_DIR "/src/run/messages.h");
  ASSERT_TRUE(file) << "cannot read the texts' source";
  std::stringstream source;
  source << file.rdbuf();
  const std::string all = source.str();

  const std::regex entry(R"re(// "(.*)"\ninline constexpr char (k\w+)\[\] =)re");
  size_t seen = 0;
  for (std::sregex_iterator it(all.begin(), all.end(), entry), end; it != end; ++it) {
    const std::string wording = (*it)[1], name = (*it)[2];
    ++seen;
    auto compiled = kCompiled.find(name);
    ASSERT_NE(compiled, kCompiled.end()) << name << " is not checked here";
    EXPECT_EQ(to_cp932(unescape(wording)), compiled->second) << name;
  }
  // Every text the tool has stands in the source with its wording.
  EXPECT_EQ(seen, kCompiled.size());
}

}  // namespace
