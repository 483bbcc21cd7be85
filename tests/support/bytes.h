// Fields appended to bytes in memory, least significant byte first, for the
// cases that write a file by hand; the encoding is the core's own.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "output/little_endian.h"

namespace wmd {

inline void put_u16le(std::vector<uint8_t>& bytes, uint16_t v) {
  const std::array<uint8_t, 2> b = le16(v);
  bytes.insert(bytes.end(), b.begin(), b.end());
}

inline void put_u32le(std::vector<uint8_t>& bytes, uint32_t v) {
  const std::array<uint8_t, 4> b = le32(v);
  bytes.insert(bytes.end(), b.begin(), b.end());
}

}  // namespace wmd
