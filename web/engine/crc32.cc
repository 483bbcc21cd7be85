/*
 * Computes a CRC-32 in steps of sixteen bytes from tables built at compile time, then takes the
 * remaining bytes singly. The running value is the only state, so data may arrive in pieces of any
 * size, in order.
 */
#include "crc32.h"

#include <array>
#include <cstring>

namespace wmd {

namespace {

constexpr uint32_t kPolynomial = 0xEDB88320;  // reflected 0x04C11DB7

// Sixteen tables: sixteen bytes per step instead of one.
using Tables = std::array<std::array<uint32_t, 256>, 16>;

constexpr Tables make_tables() {
  Tables t{};
  for (uint32_t i = 0; i < 256; ++i) {
    uint32_t c = i;
    for (int k = 0; k < 8; ++k) c = (c & 1) ? (c >> 1) ^ kPolynomial : c >> 1;
    t[0][i] = c;
  }
  // Table s holds a byte's effect once s zero bytes have followed it. That is why the first byte
  // of a block uses table 15 and the last uses table 0.
  for (size_t s = 1; s < 16; ++s)
    for (uint32_t i = 0; i < 256; ++i) t[s][i] = (t[s - 1][i] >> 8) ^ t[0][t[s - 1][i] & 0xFF];
  return t;
}

constexpr Tables kTables = make_tables();

// WebAssembly is little-endian and loads unaligned words in one step.
uint32_t load_u32le(const uint8_t* p) {
  uint32_t v;
  std::memcpy(&v, p, sizeof v);
  return v;
}

}  // namespace

uint32_t crc32_update(uint32_t crc, const uint8_t* data, size_t n) {
  // The inversion here undoes the one at the return, so a result can be passed straight back in
  // for the next piece.
  uint32_t c = ~crc;
  const auto& t = kTables;
  while (n >= 16) {
    const uint32_t w0 = c ^ load_u32le(data), w1 = load_u32le(data + 4);
    const uint32_t w2 = load_u32le(data + 8), w3 = load_u32le(data + 12);
    c = t[15][w0 & 0xFF] ^ t[14][(w0 >> 8) & 0xFF] ^ t[13][(w0 >> 16) & 0xFF] ^ t[12][w0 >> 24] ^
        t[11][w1 & 0xFF] ^ t[10][(w1 >> 8) & 0xFF] ^ t[9][(w1 >> 16) & 0xFF] ^ t[8][w1 >> 24] ^
        t[7][w2 & 0xFF] ^ t[6][(w2 >> 8) & 0xFF] ^ t[5][(w2 >> 16) & 0xFF] ^ t[4][w2 >> 24] ^
        t[3][w3 & 0xFF] ^ t[2][(w3 >> 8) & 0xFF] ^ t[1][(w3 >> 16) & 0xFF] ^ t[0][w3 >> 24];
    data += 16;
    n -= 16;
  }
  while (n-- > 0) c = (c >> 8) ^ t[0][(c ^ *data++) & 0xFF];
  return ~c;
}

}  // namespace wmd
