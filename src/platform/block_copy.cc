#include "platform/block_copy.h"

#include <algorithm>
#include <cstring>
#include <memory>

namespace wmd {

bool BlockCopy::copy_range(ArchiveFile& archive, uint64_t start, uint32_t length,
                           OutputFile& out) {
  if (length == 0) return true;
  // No larger than the entry and left uninitialised: a run of many small
  // entries must not pay for clearing a whole block each time.
  const size_t size = std::min<size_t>(block_bytes_, length);
  std::unique_ptr<uint8_t[]> block(new uint8_t[size]);
  uint64_t done = 0;
  while (done < length) {
    size_t want = static_cast<size_t>(std::min<uint64_t>(size, length - done));
    size_t got = archive.read_at(start + done, block.get(), want);
    // A byte the archive doesn't have reads as end-of-file, whose low byte
    // is 0xFF: the output keeps its full length either way.
    std::memset(block.get() + got, 0xFF, want - got);
    if (!out.write(block.get(), want)) return false;
    done += want;
  }
  return true;
}

}  // namespace wmd
