// The 44-byte PCM WAVE header that makes a bare WLK or DAT entry playable.
#pragma once

#include <cstdint>
#include <optional>

#include "archive/directory.h"
#include "platform/files.h"

namespace wmd {

// The header and the data chunk's size, ahead of the entry's own bytes.
inline constexpr uint32_t kWaveHeaderBytes = 44;
inline constexpr uint16_t kFormatPcm = 1;

struct WaveFormat {
  uint16_t format_tag;
  uint16_t channels;
  uint32_t sample_rate;
  uint32_t byte_rate;
  uint16_t block_align;
  uint16_t bits;
  uint32_t header_bytes;
};

// Whether the entry becomes a WAVE file, in which format and behind how
// long a header: entries of the kinds with a WAVE header do; the others are
// copied as they are.
std::optional<WaveFormat> entry_wave(const ArchiveKind& kind, const DirectoryEntry& entry);

// Writes the whole header, the data chunk's size last, in one write.
void write_wave_header(OutputFile& out, const ArchiveKind& kind, const DirectoryEntry& entry);

}  // namespace wmd
