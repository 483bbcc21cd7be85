#include "platform/direct_copy-posix.h"

#include <unistd.h>

#include "platform/kernel_copy-posix.h"

namespace wmd {

namespace {
// Below this an entry leaves with its header in one write from the output's
// buffer, which is cheaper than a write for the header and one for the data.
constexpr uint32_t kDirectCopyMin = 64 * 1024;
}  // namespace

// Large entries go from file to file inside the kernel, as cp does, or
// through one well-placed buffer where the kernel's copy would split
// pages or is refused; what neither moves (the 0xFF beyond the archive's
// end, or the rest after an error) goes through the block loop.
bool DirectCopy::copy_range(ArchiveFile& archive, uint64_t start, uint32_t length,
                            OutputFile& out) {
  const int from = archive.descriptor();
  const int to = out.descriptor();
  if (from == kNoDescriptor || to == kNoDescriptor || length < kDirectCopyMin)
    return blocks_.copy_range(archive, start, length, out);
  // The header still sits in the output's buffer and must land first.
  if (!out.flush()) return false;
  off_t pos = lseek(to, 0, SEEK_CUR);
  uint64_t moved = 0;
  if (pos >= 0) {
    const uint64_t at = static_cast<uint64_t>(pos);
    if (pages_.congruent(start, at)) moved = kernel_copy(from, start, length, to);
    // Whatever the kernel refused (another file system, say) still goes
    // through the buffer; at the archive's end this reads nothing.
    moved += pages_.copy(from, start + moved, length - moved, to, at + moved);
  }
  return blocks_.copy_range(archive, start + moved, static_cast<uint32_t>(length - moved),
                            out);
}

}  // namespace wmd
