// The 44-byte PCM WAVE header that makes a bare WLK or DAT entry playable.
#pragma once

#include <cstdint>

#include "archive/directory.h"
#include "platform/files.h"

namespace wmd {

// Every DAT entry is 16-bit mono at this rate.
inline constexpr uint32_t datHz = 11025;

struct WaveFormat {
  uint16_t channels;
  uint32_t rate;
  uint32_t byte_rate;
  uint16_t block_align;
  uint16_t bits;
};

// The format of a WLK entry follows from its sample-format code.
WaveFormat wlk_format(uint16_t type, uint32_t Hz);
WaveFormat dat_format();

// Writes bytes 0 to 39 of the header, up to and including the "data" tag;
// the data chunk size follows with the entry's bytes.
void write_wave_header(OutputFile& outfp, uint8_t wlml, const Directory& dir,
                       uint32_t longforx);

}  // namespace wmd
