#include "output/data_copy.h"

#include "output/little_endian.h"

namespace wmd {

bool copy_entry_data(RangeCopy& copy, ArchiveFile& archive, OutputFile& out,
                     const ArchiveKind& kind, const DirectoryEntry& entry) {
  if (kind.wave_header) write_u32le(out, entry.length);
  return copy.copy_range(archive, entry.start, entry.length, out);
}

}  // namespace wmd
