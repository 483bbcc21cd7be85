// Field writers for file headers: every value goes out byte by byte, least
// significant first, whatever the machine's own byte order.
#pragma once

#include <cstdint>

#include "platform/files.h"

namespace wmd {

inline void write_u16le(OutputFile& out, uint16_t v) {
  const uint8_t b[2] = {static_cast<uint8_t>(v), static_cast<uint8_t>(v >> 8)};
  out.write(b, sizeof b);
}

inline void write_u32le(OutputFile& out, uint32_t v) {
  const uint8_t b[4] = {static_cast<uint8_t>(v), static_cast<uint8_t>(v >> 8),
                        static_cast<uint8_t>(v >> 16), static_cast<uint8_t>(v >> 24)};
  out.write(b, sizeof b);
}

// A chunk tag or other fixed text, without its terminating NUL.
template <size_t N>
inline void write_tag(OutputFile& out, const char (&tag)[N]) {
  out.write(reinterpret_cast<const uint8_t*>(tag), N - 1);
}

}  // namespace wmd
