#include <algorithm>
#include <cstring>
#include <vector>

#include "platform/platform.h"

namespace wmd {

namespace {
// Large enough to keep system calls rare, small enough to keep memory flat.
constexpr size_t kBlockSize = 64 * 1024;
}  // namespace

bool Platform::copy_data(ArchiveFile& archive, uint64_t start, uint32_t length,
                         OutputFile& out) {
  std::vector<uint8_t> block(kBlockSize);
  uint64_t done = 0;
  while (done < length) {
    size_t want = static_cast<size_t>(std::min<uint64_t>(kBlockSize, length - done));
    size_t got = archive.read_at(start + done, block.data(), want);
    // A byte the archive doesn't have reads as end-of-file, whose low byte
    // is 0xFF: the output keeps its full length either way.
    std::memset(block.data() + got, 0xFF, want - got);
    if (!out.write(block.data(), want)) return false;
    done += want;
  }
  return true;
}

}  // namespace wmd
