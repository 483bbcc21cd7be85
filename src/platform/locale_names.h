// What a locale's name says, read from the environment the POSIX way, so
// that the tool can act on it even where that locale is not installed.
#pragma once

#include <string>
#include <string_view>

namespace wmd {

// The locale the environment gives a category: LC_ALL, else the category's
// own variable (such as "LC_CTYPE"), else LANG; the first that is set and
// not empty, or "" when none is.
std::string locale_of_category(const char* category_variable);

// The codeset a locale name names, between its '.' and any '@': "UTF-8"
// for "en_US.UTF-8"; empty when it names none.
std::string_view codeset_of(std::string_view locale);

// Whether a codeset name means UTF-8, whatever its case and separators.
bool is_utf8_codeset(std::string_view codeset);

// Whether a locale name is Japanese: "ja", or "ja" before '_', '.' or '@'.
bool is_japanese_locale(std::string_view locale);

}  // namespace wmd
