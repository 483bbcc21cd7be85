#include "archive/kind.h"

#include "text/messages.h"

namespace wmd {

Signature test_signature(ArchiveReader& fp) {
  Signature s;
  fp.seek(0);
  // A byte is read only when the one before it matched; the end of the
  // archive counts as a mismatch.
  for (int expected : {0x57, 0x4C, 0x4B}) {  // "WLK"
    if (fp.read_byte() != expected) return s;
  }
  s.flag1 = 1;
  fp.seek(10);
  if (fp.read_byte() == 3) s.flag2 = 1;
  return s;
}

KindDecision decide_kind(std::string_view filename) {
  if (filename.size() < 3) return {0, text::kUnknownKind};
  switch (static_cast<unsigned char>(filename[filename.size() - 3])) {
    case 'w': return {kWlk, text::kKindWlkLower};
    case 'W': return {kWlk, text::kKindWlkUpper};
    case 'm': return {kMlk, text::kKindMlkLower};
    case 'M': return {kMlk, text::kKindMlkUpper};
    case 'd': return {kDat, text::kKindDatLower};
    case 'D': return {kDat, text::kKindDatUpper};
    default: return {0, text::kUnknownKind};
  }
}

}  // namespace wmd
