// Field writers for file headers: every value goes in byte by byte, least
// significant first, whatever the machine's own byte order. A header is
// gathered whole and written in one call, which on DOS costs far more than
// its bytes.
#pragma once

#include <array>
#include <cstdint>

namespace wmd {

inline std::array<uint8_t, 2> le16(uint16_t v) {
  return {static_cast<uint8_t>(v), static_cast<uint8_t>(v >> 8)};
}

inline std::array<uint8_t, 4> le32(uint32_t v) {
  return {static_cast<uint8_t>(v), static_cast<uint8_t>(v >> 8), static_cast<uint8_t>(v >> 16),
          static_cast<uint8_t>(v >> 24)};
}

// Inline always: a call costs more than the stores, which the compiler
// merges into one.
[[gnu::always_inline]] inline void put_u16le(uint8_t* at, uint16_t v) {
  at[0] = static_cast<uint8_t>(v);
  at[1] = static_cast<uint8_t>(v >> 8);
}

[[gnu::always_inline]] inline void put_u32le(uint8_t* at, uint32_t v) {
  at[0] = static_cast<uint8_t>(v);
  at[1] = static_cast<uint8_t>(v >> 8);
  at[2] = static_cast<uint8_t>(v >> 16);
  at[3] = static_cast<uint8_t>(v >> 24);
}

}  // namespace wmd
