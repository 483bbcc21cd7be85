#include "output/wave_header.h"

#include "output/little_endian.h"

namespace wmd {

namespace {

// Everything after the RIFF size field: "WAVE", the 24-byte format chunk
// and the 8-byte data chunk header.
constexpr uint32_t kRiffOverhead = 36;
constexpr uint32_t kFmtChunkSize = 16;

}  // namespace

std::optional<WaveFormat> entry_wave(const ArchiveKind& kind, const DirectoryEntry& entry) {
  if (!kind.wave_header) return std::nullopt;
  const SampleFormat f = sample_format(kind, entry.type, entry.sample_rate);
  const uint16_t block_align = static_cast<uint16_t>(f.channels * f.bits / 8);
  // The byte rate wraps modulo 2^32, as the rate is stored.
  return WaveFormat{kFormatPcm,          f.channels, f.sample_rate, f.sample_rate * block_align,
                    block_align,         f.bits,     kWaveHeaderBytes};
}

void write_wave_header(OutputFile& out, const ArchiveKind& kind, const DirectoryEntry& entry) {
  const WaveFormat format = *entry_wave(kind, entry);
  // The tags and constants in place; the entry's fields go in below.
  uint8_t h[kWaveHeaderBytes] = {'R', 'I', 'F', 'F', 0, 0, 0, 0, 'W', 'A', 'V', 'E',
                                 'f', 'm', 't', ' ', 0, 0, 0, 0, 0, 0, 0, 0,
                                 0,   0,   0,   0,   0, 0, 0, 0, 0, 0, 0, 0,
                                 'd', 'a', 't', 'a', 0, 0, 0, 0};
  put_u32le(h + 4, entry.length + kRiffOverhead);  // wraps modulo 2^32, as stored
  put_u32le(h + 16, kFmtChunkSize);
  put_u16le(h + 20, format.format_tag);
  put_u16le(h + 22, format.channels);
  put_u32le(h + 24, format.sample_rate);
  put_u32le(h + 28, format.byte_rate);
  put_u16le(h + 32, format.block_align);
  put_u16le(h + 34, format.bits);
  put_u32le(h + 40, entry.length);
  out.write(h, sizeof h);
}

}  // namespace wmd
