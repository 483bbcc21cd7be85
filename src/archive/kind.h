// Which kind of archive this is, and which WLK layout it has.
#pragma once

#include <cstdint>
#include <string_view>

#include "archive/reader.h"

namespace wmd {

// Archive kinds, the values of wlml.
inline constexpr uint8_t kWlk = 1;
inline constexpr uint8_t kMlk = 2;
inline constexpr uint8_t kDat = 3;

struct Signature {
  uint8_t flag1 = 0;  // the archive begins with "WLK": a signed WLK archive
  uint8_t flag2 = 0;  // signed, and the variant byte at offset 10 is 3
};

// Looks at the archive's first bytes, whatever its name says.
Signature test_signature(ArchiveReader& fp);

struct KindDecision {
  uint8_t wlml = 0;               // 0: the kind letter is none of the six
  const char* message = nullptr;  // the text to print, success or failure
};

// The kind follows from one byte of the name: the third from its end.
KindDecision decide_kind(std::string_view filename);

}  // namespace wmd
