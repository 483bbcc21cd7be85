// A signed WLK of three entries, shared by the entry writer's and the
// engine's tests: 16-bit mono, an empty 8-bit stereo one, 8-bit mono.
#pragma once

#include <cstdint>
#include <vector>

#include "output/little_endian.h"

namespace wmd::testing {

// "WLK", five bytes, count at 8, variant byte 1, one more, then records of
// 22 bytes; the data of the three entries (bytes 1 to 9) behind them.
inline std::vector<uint8_t> signed_wlk() {
  std::vector<uint8_t> b = {'W', 'L', 'K', 0, 0, 0, 0, 0};
  put_u16le(b, 3);
  b.push_back(1);
  b.push_back(0);
  const uint16_t types[] = {0x8000, 0x4000, 0x0000};
  const uint32_t lengths[] = {6, 0, 3};
  const uint32_t rates[] = {22050, 11025, 8000};
  uint32_t start = 12 + 3 * 22;
  for (int i = 0; i < 3; ++i) {
    put_u16le(b, types[i]);
    put_u32le(b, start);
    put_u32le(b, lengths[i]);
    put_u32le(b, rates[i]);
    b.insert(b.end(), 8, 0xA5);
    start += lengths[i];
  }
  const uint8_t data[] = {1, 2, 3, 4, 5, 6, 7, 8, 9};
  b.insert(b.end(), data, data + sizeof data);
  return b;
}

}  // namespace wmd::testing
