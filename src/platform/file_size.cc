#include "platform/files.h"

namespace wmd {

// The highest offset that still holds a byte, found bit by bit from the top.
uint64_t ArchiveFile::size() {
  uint8_t byte = 0;
  if (read_at(0, &byte, 1) == 0) return 0;
  uint64_t last = 0;
  for (int bit = 62; bit >= 0; --bit) {
    const uint64_t probe = last | (uint64_t{1} << bit);
    if (read_at(probe, &byte, 1) == 1) last = probe;
  }
  return last + 1;
}

}  // namespace wmd
