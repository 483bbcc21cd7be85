// Field writers for file headers: every value goes out byte by byte, least
// significant first, whatever the machine's own byte order.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

#include "platform/files.h"

namespace wmd {

inline std::array<uint8_t, 2> le16(uint16_t v) {
  return {static_cast<uint8_t>(v), static_cast<uint8_t>(v >> 8)};
}

inline std::array<uint8_t, 4> le32(uint32_t v) {
  return {static_cast<uint8_t>(v), static_cast<uint8_t>(v >> 8), static_cast<uint8_t>(v >> 16),
          static_cast<uint8_t>(v >> 24)};
}

inline void write_u16le(OutputFile& out, uint16_t v) {
  const std::array<uint8_t, 2> b = le16(v);
  out.write(b.data(), b.size());
}

inline void write_u32le(OutputFile& out, uint32_t v) {
  const std::array<uint8_t, 4> b = le32(v);
  out.write(b.data(), b.size());
}

// A chunk tag or other fixed text, without its terminating NUL.
template <size_t N>
inline void write_tag(OutputFile& out, const char (&tag)[N]) {
  out.write(reinterpret_cast<const uint8_t*>(tag), N - 1);
}

}  // namespace wmd
