// A signed WLK of three entries, shared by the entry writer's and the
// engine's tests: 16-bit mono, an empty 8-bit stereo one, 8-bit mono.
#pragma once

#include <cstdint>
#include <vector>

#include "support/archive_builder.h"

namespace wmd::testing {

// Records of 22 bytes from offset 12; the data of the three entries (bytes
// 1 to 9) behind them, from offset 78.
inline std::vector<uint8_t> signed_wlk() {
  using archive_builder::entry;
  return archive_builder::archive(kWlk, kSignedWlk,
                                  {entry({1, 2, 3, 4, 5, 6}, 0x8000, 22050), entry({}, 0x4000, 11025),
                                   entry({7, 8, 9}, 0x0000, 8000)})
      .bytes;
}

}  // namespace wmd::testing
