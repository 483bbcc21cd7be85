// An entry's bytes, from the archive into its output file.
#pragma once

#include <cstdint>

#include "archive/directory.h"
#include "platform/files.h"
#include "platform/range_copy.h"

namespace wmd {

// WLK and DAT: the data chunk size, then the data; MLK: the data alone.
// Bytes beyond the archive's end are written as 0xFF. False when a write
// to the output fails.
bool copy_entry_data(RangeCopy& copy, ArchiveFile& fp, OutputFile& outfp, uint8_t wlml,
                     const Directory& dir, uint32_t longforx);

}  // namespace wmd
