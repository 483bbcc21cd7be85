/*
 * Treats locale names as plain text; the name looked up can be cut to its codeset, then tested for
 * UTF-8.
 */
#include "platform/locale_names.h"

#include <cstdlib>

namespace wmd {

std::string locale_of_category(const char* category_variable) {
  for (const char* name : {"LC_ALL", category_variable, "LANG"}) {
    const char* value = std::getenv(name);
    if (value != nullptr && *value != '\0') return value;
  }
  return {};
}

// The result is a view into locale's own characters, valid only as long as they are.
std::string_view codeset_of(std::string_view locale) {
  const size_t dot = locale.find('.');
  if (dot == std::string_view::npos) return {};
  std::string_view codeset = locale.substr(dot + 1);
  return codeset.substr(0, codeset.find('@'));
}

bool is_utf8_codeset(std::string_view codeset) {
  std::string n;
  for (char c : codeset) {
    if (c == '-' || c == '_') continue;
    // ASCII is folded by hand, whatever the C locale: "utf-8" becomes "UTF8".
    n.push_back(c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c);
  }
  return n == "UTF8";
}

bool is_japanese_locale(std::string_view locale) {
  if (locale.substr(0, 2) != "ja") return false;
  // The size test comes first, so locale[2] exists when read; "jam" is refused.
  return locale.size() == 2 || locale[2] == '_' || locale[2] == '.' || locale[2] == '@';
}

}  // namespace wmd
