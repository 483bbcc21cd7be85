#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>

#include "platform/block_copy.h"
#include "platform/range_copy.h"

namespace wmd {

// Entries' data in as few int 21h transfers as DOS allows, each of which
// costs far more than the bytes it moves: through a block in a segment of
// its own (48h), 63.5 KiB where DOS grants that much, with the header the
// output holds back sent in the first transfer. Where DOS has less room,
// the block of the data segment's heap serves. DOS is asked for Ctrl-C
// before the run's first block and every fourth after it. Files without a
// DOS handle go through the copy of every platform.
class DosCopy : public RangeCopy {
 public:
  // fallback_bytes: the block taken from the heap when DOS grants less.
  explicit DosCopy(size_t fallback_bytes)
      : fallback_bytes_(fallback_bytes), blocks_(fallback_bytes) {}
  bool copy_range(ArchiveFile& archive, uint64_t start, uint32_t length,
                  OutputFile& out) override;

 private:
  // Taken at the first copy, so that the command interpreter has had its
  // room to clear the screen.
  void take_block();

  size_t fallback_bytes_;
  BlockCopy blocks_;  // for files without a DOS handle, and empty entries
  uint16_t segment_ = 0;  // 0: not taken yet
  uint16_t offset_ = 0;
  uint16_t size_ = 0;
  unsigned blocks_until_check_ = 0;  // blocks before DOS is asked again
  std::unique_ptr<uint8_t[]> fallback_;
};

}  // namespace wmd
