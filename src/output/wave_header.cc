#include "output/wave_header.h"

#include "output/little_endian.h"

namespace wmd {

namespace {

// The codes of 16-bit mono data; 0x4000 is 8-bit stereo; anything else is
// 8-bit mono. Codes match exactly, with no masks.
bool is_16bit_code(uint16_t type) {
  switch (type) {
    case 0x8000: case 0x80FF: case 0x8100: case 0x81FF:
    case 0xA000: case 0xA0FF: case 0xA1FF:
      return true;
    default:
      return false;
  }
}

// Everything after the RIFF size field: "WAVE", the 24-byte format chunk
// and the 8-byte data chunk header.
constexpr uint32_t kRiffOverhead = 36;
constexpr uint32_t kFmtChunkSize = 16;

WaveFormat pcm(uint16_t channels, uint32_t rate, uint16_t bits) {
  const uint16_t block_align = static_cast<uint16_t>(channels * bits / 8);
  return {kFormatPcm, channels, rate, rate * block_align, block_align, bits, kWaveHeaderBytes};
}

WaveFormat wlk_format(uint16_t type, uint32_t Hz) {
  if (type == 0x4000) return pcm(2, Hz, 8);
  if (is_16bit_code(type)) return pcm(1, Hz, 16);
  return pcm(1, Hz, 8);
}

}  // namespace

std::optional<WaveFormat> entry_wave(uint8_t wlml, const Directory& dir, uint32_t longforx) {
  if (wlml == kWlk) return wlk_format(dir.wlk[longforx].type, dir.wlk[longforx].Hz);
  if (wlml == kDat) return pcm(1, datHz, 16);
  return std::nullopt;
}

void write_wave_header(OutputFile& outfp, uint8_t wlml, const Directory& dir,
                       uint32_t longforx) {
  const uint32_t length = entry_length(dir, wlml, longforx);
  const WaveFormat f = *entry_wave(wlml, dir, longforx);
  write_tag(outfp, "RIFF");
  write_u32le(outfp, length + kRiffOverhead);  // wraps modulo 2^32, as stored
  write_tag(outfp, "WAVEfmt ");
  write_u32le(outfp, kFmtChunkSize);
  write_u16le(outfp, f.format_tag);
  write_u16le(outfp, f.channels);
  write_u32le(outfp, f.rate);
  write_u32le(outfp, f.byte_rate);
  write_u16le(outfp, f.block_align);
  write_u16le(outfp, f.bits);
  write_tag(outfp, "data");
}

}  // namespace wmd
