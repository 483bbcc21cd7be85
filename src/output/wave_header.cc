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
  write_tag(out, "RIFF");
  write_u32le(out, entry.length + kRiffOverhead);  // wraps modulo 2^32, as stored
  write_tag(out, "WAVEfmt ");
  write_u32le(out, kFmtChunkSize);
  write_u16le(out, format.format_tag);
  write_u16le(out, format.channels);
  write_u32le(out, format.sample_rate);
  write_u32le(out, format.byte_rate);
  write_u16le(out, format.block_align);
  write_u16le(out, format.bits);
  write_tag(out, "data");
}

}  // namespace wmd
