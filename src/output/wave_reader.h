// Reads what a WAVE file says of its samples: RIFF WAVE with its chunks in
// any order, unknown chunks passed over, the format and where the data
// chunk's bytes lie. Nothing of the samples themselves is read.
#pragma once

#include <cstdint>

#include "platform/files.h"

namespace wmd {

enum class WaveProblem {
  none,
  not_wave,       // no "RIFF" ... "WAVE" at the start
  cut_short,      // the fmt or data chunk runs past the file's end
  no_fmt,
  fmt_too_short,  // under 16 bytes, or an extensible one under 40
  no_data,
  block_align,    // not channels x whole bytes of the bits, or no channels
  float_samples,  // IEEE float, plain or extensible
  compressed,     // any other format tag or subformat
};

struct WaveFacts {
  WaveProblem problem = WaveProblem::none;
  // The chunk the problem is in ("fmt " or "data"), when it is in one.
  const char* chunk = nullptr;
  uint16_t format_tag = 0;  // the subformat's, for an extensible file
  uint16_t channels = 0;
  uint32_t rate = 0;
  uint16_t bits = 0;
  uint16_t block_align = 0;
  uint64_t data_start = 0;   // offset of the data chunk's first byte
  uint32_t data_length = 0;  // the data chunk's size, taken as it stands
};

WaveFacts read_wave(ArchiveFile& file);

}  // namespace wmd
