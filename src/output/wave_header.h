// The 44-byte PCM WAVE header that makes a bare WLK or DAT entry playable.
#pragma once

#include <cstdint>
#include <optional>

#include "archive/directory.h"
#include "platform/files.h"

namespace wmd {

// Every DAT entry is 16-bit mono at this rate.
inline constexpr uint32_t datHz = 11025;

// The header and the data chunk's size, ahead of the entry's own bytes.
inline constexpr uint32_t kWaveHeaderBytes = 44;
inline constexpr uint16_t kFormatPcm = 1;

struct WaveFormat {
  uint16_t format_tag;
  uint16_t channels;
  uint32_t rate;
  uint32_t byte_rate;
  uint16_t block_align;
  uint16_t bits;
  uint32_t header_bytes;
};

// Whether entry longforx becomes a WAVE file, in which format and behind how
// long a header: WLK and DAT entries do, the format of a WLK entry following
// from its sample-format code; MLK entries are copied as they are.
std::optional<WaveFormat> entry_wave(uint8_t wlml, const Directory& dir, uint32_t longforx);

// Writes bytes 0 to 39 of the header, up to and including the "data" tag;
// the data chunk size follows with the entry's bytes.
void write_wave_header(OutputFile& outfp, uint8_t wlml, const Directory& dir,
                       uint32_t longforx);

}  // namespace wmd
