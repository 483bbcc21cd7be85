/*
 * Tests locale and codeset names byte by byte; both encoding checks compare the normalised
 * spelling, so their literals must be upper case without separators.
 */
#include "text/locale_names.h"

namespace wmd {

std::string_view codeset_of(std::string_view locale) {
  const size_t dot = locale.find('.');
  if (dot == std::string_view::npos) return {};
  std::string_view codeset = locale.substr(dot + 1);
  // Without an '@' find gives npos, and substr then keeps the whole rest.
  return codeset.substr(0, codeset.find('@'));
}

std::string normalised_codeset(std::string_view codeset) {
  std::string n;
  for (char c : codeset) {
    if (c == '-' || c == '_') continue;
    n.push_back(c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c);
  }
  return n;
}

bool is_utf8_codeset(std::string_view codeset) { return normalised_codeset(codeset) == "UTF8"; }

bool is_shift_jis_codeset(std::string_view codeset) {
  const std::string n = normalised_codeset(codeset);
  // WINDOWS-31J is CP932 under its registered name.
  return n == "SHIFTJIS" || n == "SJIS" || n == "CP932" || n == "WINDOWS31J";
}

bool is_japanese_locale(std::string_view locale) {
  // substr clamps, so a shorter name just compares unequal; "jav" passes here but fails on its
  // third byte.
  if (locale.substr(0, 2) != "ja") return false;
  return locale.size() == 2 || locale[2] == '_' || locale[2] == '.' || locale[2] == '@';
}

}  // namespace wmd
