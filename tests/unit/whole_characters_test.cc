#include <gtest/gtest.h>

#include "text/whole_characters.h"

namespace wmd {
namespace {

// Bytes written out by hand from the code page 932 and UTF-8 tables.
TEST(WholeCp932, DropsOnlyLeadBytesWithoutTheirTrail) {
  struct Case {
    const char* bytes;
    const char* whole;
  } cases[] = {
      {"BGM000.wav", "BGM000.wav"},
      // "効果" and the lead byte of "音", then the digits of a numbered name.
      {"\x8C\xF8\x89\xCA\x89" "000.wav", "\x8C\xF8\x89\xCA" "000.wav"},
      {"\x8C\xF8\x89\xCA\x89", "\x8C\xF8\x89\xCA"},
      // "音楽" and the lead byte of "薔", of the second range.
      {"\x89\xB9\x8A\x79\xE5" "000.wav", "\x89\xB9\x8A\x79" "000.wav"},
      // "ソ" is 0x83 0x5C: a directory text cut at its second byte.
      {"Y:\\\x83", "Y:\\"},
      {"Y:\\\x83\x5C\x83t", "Y:\\\x83\x5C\x83t"},
      // Lead bytes of both ranges, before the lowest and highest trail bytes.
      {"\x81\x40\x9F\xFC\xE0\x80\xFC\x7E", "\x81\x40\x9F\xFC\xE0\x80\xFC\x7E"},
      // 0x7F is no trail byte.
      {"\x81\x7F", "\x7F"},
      // Half-width katakana stand alone.
      {"\xB1\xB2\xDF.wav", "\xB1\xB2\xDF.wav"},
      {"\x81", ""},
      {"\xFC", ""},
      {"", ""},
  };
  for (const auto& c : cases) EXPECT_EQ(whole_cp932(c.bytes), c.whole) << c.bytes;
}

TEST(WholeUtf8, DropsOnlySequencesCutShort) {
  struct Case {
    const char* bytes;
    const char* whole;
  } cases[] = {
      {"Canci000.wav", "Canci000.wav"},
      // "音" and two bytes of "楽", then the digits.
      {"\xE9\x9F\xB3\xE6\xA5" "000.wav", "\xE9\x9F\xB3" "000.wav"},
      // "Ñ" twice and the first byte of a third.
      {"\xC3\x91\xC3\x91\xC3", "\xC3\x91\xC3\x91"},
      // A four-byte character kept whole, one cut after three bytes.
      {"\xF0\x9F\x8E\xB5" "a\xF0\x9F\x8E" "b", "\xF0\x9F\x8E\xB5" "ab"},
      {"M\xC3\xBAsica\\", "M\xC3\xBAsica\\"},
      {"\xE6", ""},
      {"", ""},
  };
  for (const auto& c : cases) EXPECT_EQ(whole_utf8(c.bytes), c.whole) << c.bytes;
}

}  // namespace
}  // namespace wmd
