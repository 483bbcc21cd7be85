/*
 * Passes the entry's start and length to copy_range as the source range.
 */
#include "output/data_copy.h"

namespace wmd {

bool copy_entry_data(RangeCopy& copy, ArchiveFile& archive, OutputFile& out,
                     const DirectoryEntry& entry) {
  return copy.copy_range(archive, entry.start, entry.length, out);
}

}  // namespace wmd
