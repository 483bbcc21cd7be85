// The POSIX copy of an entry's data: file to file inside the kernel where
// it can, through one well-placed buffer where it can't.
#pragma once

#include <cstddef>
#include <cstdint>

#include "platform/block_copy.h"
#include "platform/page_copy-posix.h"
#include "platform/range_copy.h"

namespace wmd {

class DirectCopy : public RangeCopy {
 public:
  explicit DirectCopy(size_t block_bytes = kCopyBlockBytes) : blocks_(block_bytes) {}
  bool copy_range(ArchiveFile& archive, uint64_t start, uint32_t length,
                  OutputFile& out) override;

 private:
  BlockCopy blocks_;
  PageCopy pages_;
};

}  // namespace wmd
