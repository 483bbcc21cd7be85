#include "output/data_copy.h"

#include "output/little_endian.h"
#include "output/wave_header.h"

namespace wmd {

bool copy_entry_data(RangeCopy& copy, ArchiveFile& fp, OutputFile& outfp, uint8_t wlml,
                     const Directory& dir, uint32_t longforx) {
  const uint32_t length = entry_length(dir, wlml, longforx);
  if (entry_wave(wlml, dir, longforx)) write_u32le(outfp, length);
  return copy.copy_range(fp, entry_start(dir, wlml, longforx), length, outfp);
}

}  // namespace wmd
