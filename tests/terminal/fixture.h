// Small archives for the terminal tests, written byte by byte.
#pragma once

#include <cstdint>
#include <string>

namespace term {

// A plain WLK archive (no signature): the entry count (16 bits), then per
// entry its sample-format code (16), start (32), length (32) and rate (32),
// then the data. Entry i holds i + 1 bytes of 8-bit mono samples.
std::string plain_wlk(unsigned entries);

// Size of the WAVE file that entry i of plain_wlk() becomes.
uint64_t wave_size(unsigned index);

void write_file(const std::string& path, const std::string& bytes);

}  // namespace term
