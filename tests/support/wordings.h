// The console texts as the tool is built with them, and the Japanese wording
// that stands above each of them in the source of the texts, so that tests
// can check the one against the other.
#pragma once

#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "text/messages.h"

namespace wording {

struct Wording {
  std::string name;  // kBanner, ...
  std::string utf8;  // the wording, with \n and \r as the bytes they stand for
};

inline std::string unescape(const std::string& s) {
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

// Every text's wording, read from the source; empty when it can't be read.
inline std::vector<Wording> from_source() {
  std::ifstream file(WMDSPLIT_SOURCE_DIR "/src/text/messages.h");
  std::stringstream source;
  source << file.rdbuf();
  const std::string text = source.str();
  // A text of several lines stands below as many quoted lines.
  static const std::regex entry(R"re(((?:// ".*"\n)+)inline constexpr char (k\w+)\[\] =)re");
  static const std::regex line(R"re(// "(.*)"\n)re");
  std::vector<Wording> found;
  for (std::sregex_iterator it(text.begin(), text.end(), entry), end; it != end; ++it) {
    const std::string lines = (*it)[1].str();
    std::string utf8;
    for (std::sregex_iterator l(lines.begin(), lines.end(), line); l != end; ++l)
      utf8 += unescape((*l)[1].str());
    found.push_back({(*it)[2].str(), utf8});
  }
  return found;
}

// Every text as compiled, by name.
inline const std::vector<std::pair<std::string, std::string>>& compiled() {
#define TEXT(name) {#name, wmd::text::name}
  static const std::vector<std::pair<std::string, std::string>> texts = {
      TEXT(kBanner),          TEXT(kPathPrompt),      TEXT(kNotFound),
      TEXT(kCountLine),       TEXT(kSinglePrompt1),   TEXT(kSinglePrompt2),
      TEXT(kBasePrompt),      TEXT(kProgressCaption), TEXT(kProgressLine),
      TEXT(kProgressCounter), TEXT(kEndMessage),      TEXT(kKindWlk),
      TEXT(kKindMlk),         TEXT(kKindDat),         TEXT(kUnknownKind),
      TEXT(kCannotCreate),    TEXT(kUsageJapanese),   TEXT(kNoMemoryJapanese),
      TEXT(kNeeds386Japanese), TEXT(kNeedsDos33Japanese),
  };
#undef TEXT
  return texts;
}

// The wording of the text called name, or empty.
inline std::string of(const std::vector<Wording>& all, const std::string& name) {
  for (const Wording& w : all)
    if (w.name == name) return w.utf8;
  return {};
}

}  // namespace wording
