// All that writing an entry needs of the system: a range of the archive
// copied into an output file, the platform's fastest way.
#pragma once

#include <cstdint>

#include "platform/files.h"

namespace wmd {

class RangeCopy {
 public:
  virtual ~RangeCopy() = default;
  // Copies length bytes from offset start of the archive to out, with 0xFF
  // for every byte that lies beyond the archive's end. False as soon as a
  // write fails.
  virtual bool copy_range(ArchiveFile& archive, uint64_t start, uint32_t length,
                          OutputFile& out) = 0;
};

}  // namespace wmd
