// What a locale's name and its codeset's name say, as plain text, so that
// the tool can act on them even where that locale is not installed.
#pragma once

#include <string>
#include <string_view>

namespace wmd {

// The codeset a locale name names, between its '.' and any '@': "UTF-8"
// for "en_US.UTF-8"; empty when it names none.
std::string_view codeset_of(std::string_view locale);

// A codeset's name upper-cased, without its '-' and '_' separators, so that
// "utf-8", "UTF8" and "Utf_8" compare equal.
std::string normalised_codeset(std::string_view codeset);

// Whether a codeset name means UTF-8, whatever its case and separators.
bool is_utf8_codeset(std::string_view codeset);

// Whether a codeset name means the console texts' own encoding (Shift JIS
// or its superset CP932), so that they need no conversion: "Shift_JIS",
// "SJIS", "cp932", whatever the case and separators.
bool is_shift_jis_codeset(std::string_view codeset);

// Whether a locale name is Japanese: "ja", or "ja" before '_', '.' or '@'.
bool is_japanese_locale(std::string_view locale);

}  // namespace wmd
