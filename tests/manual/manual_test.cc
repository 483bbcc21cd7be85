// The manual pages as a reader sees them: rendered by mandoc (as text and
// ASCII) and by groff (man's renderer on Debian), every line within 80
// columns, the header and footer naming the tool and its version, quotes
// that close as they open, every environment variable with its text, and
// the 99-byte limit told only of DOS.
#include <cstdio>
#include <regex>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "support/cannot_set_up.h"

namespace {

struct Page {
  const char* label;
  std::string path;
  bool japanese;
};

struct Renderer {
  const char* label;
  const char* program;
  std::string command;  // the page's path follows
  bool unicode;         // false: every Japanese character shows as <?>
};

std::ostream& operator<<(std::ostream& os, const Page& p) { return os << p.label; }

const Page kPages[] = {
    {"English", WMDSPLIT_MAN_DIR "/wmdsplit.1", false},
    {"Japanese", WMDSPLIT_MAN_DIR "/ja/wmdsplit.1", true},
};

const Renderer kRenderers[] = {
    {"mandoc, UTF-8", "mandoc", "mandoc -T utf8", true},
    {"mandoc, ASCII", "mandoc", "mandoc -T ascii", false},
    {"groff, UTF-8", "groff", "groff -k -mandoc -T utf8 -P -cbou", true},
};

bool installed(const char* program) {
  return std::system(("command -v " + std::string(program) + " >/dev/null 2>&1").c_str()) == 0;
}

// What the renderer writes, without its overstrike (a character, a
// backspace, and the character or an underscore again).
std::string render(const Renderer& r, const Page& p) {
  std::string out;
  FILE* pipe = popen((r.command + " '" + p.path + "' 2>/dev/null").c_str(), "r");
  if (pipe == nullptr) return out;
  char buf[4096];
  for (size_t n; (n = fread(buf, 1, sizeof buf, pipe)) > 0;) out.append(buf, n);
  pclose(pipe);
  std::string plain;
  for (char c : out) {
    if (c == '\b') {
      // Drops the byte before, or the whole UTF-8 character before.
      while (!plain.empty() && (static_cast<unsigned char>(plain.back()) & 0xC0) == 0x80)
        plain.pop_back();
      if (!plain.empty()) plain.pop_back();
      continue;
    }
    plain.push_back(c);
  }
  return plain;
}

std::vector<std::string> lines_of(const std::string& text) {
  std::vector<std::string> lines;
  size_t start = 0;
  for (size_t nl; (nl = text.find('\n', start)) != std::string::npos; start = nl + 1)
    lines.push_back(text.substr(start, nl - start));
  if (start < text.size()) lines.push_back(text.substr(start));
  return lines;
}

// Columns on a terminal: East Asian wide and full-width characters take two.
size_t columns(const std::string& line) {
  size_t cols = 0;
  for (size_t i = 0; i < line.size();) {
    const unsigned char c = static_cast<unsigned char>(line[i]);
    const int len = c < 0x80 ? 1 : c < 0xE0 ? 2 : c < 0xF0 ? 3 : 4;
    char32_t cp = len == 1 ? c : c & (0x7F >> len);
    for (int k = 1; k < len && i + k < line.size(); ++k) cp = (cp << 6) | (line[i + k] & 0x3F);
    const bool wide = (cp >= 0x1100 && cp <= 0x115F) || (cp >= 0x2E80 && cp <= 0xA4CF) ||
                      (cp >= 0xAC00 && cp <= 0xD7A3) || (cp >= 0xF900 && cp <= 0xFAFF) ||
                      (cp >= 0xFE30 && cp <= 0xFE4F) || (cp >= 0xFF00 && cp <= 0xFF60) ||
                      (cp >= 0xFFE0 && cp <= 0xFFE6);
    cols += wide ? 2 : 1;
    i += static_cast<size_t>(len);
  }
  return cols;
}

// Paragraphs: runs of lines between empty ones, joined with spaces.
std::vector<std::string> paragraphs_of(const std::vector<std::string>& lines) {
  std::vector<std::string> paras(1);
  for (const std::string& l : lines) {
    if (l.find_first_not_of(" \t") == std::string::npos) {
      if (!paras.back().empty()) paras.emplace_back();
    } else {
      paras.back() += " " + l;
    }
  }
  return paras;
}

size_t count(const std::string& s, const std::string& what) {
  size_t n = 0;
  for (size_t at = s.find(what); at != std::string::npos; at = s.find(what, at + what.size())) ++n;
  return n;
}

class Manual : public ::testing::TestWithParam<Page> {};

TEST_P(Manual, ReadsCleanlyInEveryRenderer) {
  const Page& page = GetParam();
  for (const Renderer& r : kRenderers) {
    // ASCII can't show a Japanese page at all.
    if (page.japanese && !r.unicode) continue;
    SCOPED_TRACE(r.label);
    if (!installed(r.program)) CANNOT_SET_UP(r.program << " is not installed");
    const std::string text = render(r, page);
    const std::vector<std::string> lines = lines_of(text);
    ASSERT_GT(lines.size(), 50u) << text;

    // In ASCII the Japanese texts quoted in the English page widen to <?>s.
    for (const std::string& l : lines)
      if (r.unicode || l.find("<?>") == std::string::npos) EXPECT_LE(columns(l), 80u) << l;

    // The header names the page, the footer the tool and its version.
    EXPECT_NE(lines.front().find("WMDSPLIT(1)"), std::string::npos) << lines.front();
    std::string footer;
    for (const std::string& l : lines)
      if (l.find_first_not_of(' ') != std::string::npos) footer = l;
    EXPECT_NE(footer.find("wmdsplit " WMDSPLIT_VERSION), std::string::npos) << footer;
    EXPECT_EQ(footer.find("BSD"), std::string::npos) << footer;

    // Quotes close as they open: no doubled or stray closing quote.
    if (r.unicode) {
      EXPECT_EQ(count(text, "’’"), 0u);
      EXPECT_EQ(count(text, "‘"), count(text, "’"));
      EXPECT_EQ(count(text, "“"), count(text, "”"));
    }
    EXPECT_EQ(count(text, "''"), 0u);

    // Only DOS keeps the 99-byte limit.
    for (const std::string& para : paragraphs_of(lines)) {
      if (para.find(page.japanese ? "９９バイト" : "99 bytes") != std::string::npos)
        EXPECT_NE(para.find("DOS"), std::string::npos) << para;
    }

    // Every locale variable has its own text: the next line that says
    // anything is no other variable.
    for (const char* var : {"LC_ALL", "LC_CTYPE", "LC_MESSAGES", "LANG"}) {
      const std::regex tag("^ +" + std::string(var) + "( +(.*))?$");
      bool found = false;
      for (size_t i = 0; i < lines.size(); ++i) {
        std::smatch m;
        if (!std::regex_match(lines[i], m, tag)) continue;
        found = true;
        std::string body = m[2].str();
        if (body.empty() && i + 1 < lines.size()) body = lines[i + 1];
        EXPECT_EQ(std::regex_search(body, std::regex("^ *(LC_[A-Z]+|LANG) *$")), false)
            << var << " has no text of its own";
        EXPECT_NE(body.find_first_not_of(' '), std::string::npos) << var << " has no text";
      }
      EXPECT_TRUE(found) << var << " is not in the environment section";
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Pages, Manual, ::testing::ValuesIn(kPages),
                         [](const auto& info) { return std::string(info.param.label); });

// The fault that once rendered as (‘W, ‘M, ‘D, in either case’’’).
TEST(ManualEnglish, KindLettersAreQuotedOneByOne) {
  if (!installed("mandoc")) CANNOT_SET_UP("mandoc is not installed");
  const std::string text = render(kRenderers[0], kPages[0]);
  std::string flat;
  for (char c : text) flat += c == '\n' ? ' ' : c;
  flat = std::regex_replace(flat, std::regex(" +"), " ");
  EXPECT_NE(flat.find("(‘W’, ‘M’ or ‘D’, in either case)"), std::string::npos);
}

// wmdpack's pages: every renderer shows them within 80 columns, under their
// own name, with the version in the footer and quotes that close.
TEST(PackManual, ReadsCleanlyInEveryRenderer) {
  const Page pages[] = {{"English", WMDSPLIT_MAN_DIR "/wmdpack.1", false},
                        {"Japanese", WMDSPLIT_MAN_DIR "/ja/wmdpack.1", true}};
  for (const Page& page : pages) {
    for (const Renderer& r : kRenderers) {
      if (page.japanese && !r.unicode) continue;
      SCOPED_TRACE(std::string(page.label) + ", " + r.label);
      if (!installed(r.program)) CANNOT_SET_UP(r.program << " is not installed");
      const std::string text = render(r, page);
      const std::vector<std::string> lines = lines_of(text);
      ASSERT_GT(lines.size(), 50u) << text;
      for (const std::string& l : lines) EXPECT_LE(columns(l), 80u) << l;
      EXPECT_NE(lines.front().find("WMDPACK(1)"), std::string::npos) << lines.front();
      std::string footer;
      for (const std::string& l : lines)
        if (l.find_first_not_of(' ') != std::string::npos) footer = l;
      EXPECT_NE(footer.find("wmdsplit " WMDSPLIT_VERSION), std::string::npos) << footer;
      if (r.unicode) EXPECT_EQ(count(text, "‘"), count(text, "’"));
      EXPECT_EQ(count(text, "''"), 0u);
    }
  }
}

}  // namespace
