// An entry's bytes, from the archive into its output file.
#pragma once

#include "archive/directory.h"
#include "platform/files.h"
#include "platform/range_copy.h"

namespace wmd {

// The entry's bytes, behind whatever header the output holds already.
// Bytes beyond the archive's end are written as 0xFF. False when a write
// to the output fails.
bool copy_entry_data(RangeCopy& copy, ArchiveFile& archive, OutputFile& out,
                     const DirectoryEntry& entry);

}  // namespace wmd
