// The copy every platform has: the bytes move in blocks through memory.
#pragma once

#include <cstddef>
#include <cstdint>

#include "platform/range_copy.h"

namespace wmd {

// Large enough to keep system calls rare, small enough to keep memory flat.
inline constexpr size_t kCopyBlockBytes = 128 * 1024;

class BlockCopy : public RangeCopy {
 public:
  explicit BlockCopy(size_t block_bytes = kCopyBlockBytes) : block_bytes_(block_bytes) {}
  bool copy_range(ArchiveFile& archive, uint64_t start, uint32_t length,
                  OutputFile& out) override;

 private:
  size_t block_bytes_;
};

}  // namespace wmd
