/*
 * Walks the chunks from the header on, reading each one's eight-byte head and stepping over its
 * body by the big-endian length, until the declared number of tracks is found.
 */
#include "output/midi_check.h"

#include <array>
#include <cstring>

namespace wmd {

namespace {

// MIDI files are big-endian.
uint32_t be32(const uint8_t* p) {
  return (static_cast<uint32_t>(p[0]) << 24) | (static_cast<uint32_t>(p[1]) << 16) |
         (static_cast<uint32_t>(p[2]) << 8) | static_cast<uint32_t>(p[3]);
}
uint16_t be16(const uint8_t* p) { return static_cast<uint16_t>((p[0] << 8) | p[1]); }

}  // namespace

bool is_standard_midi(ArchiveFile& file) {
  const uint64_t size = file.size();
  std::array<uint8_t, 14> header{};
  if (file.read_at(0, header.data(), header.size()) != header.size()) return false;
  if (std::memcmp(header.data(), "MThd", 4) != 0) return false;
  const uint32_t header_length = be32(header.data() + 4);
  const uint16_t declared = be16(header.data() + 10);
  const uint16_t division = be16(header.data() + 12);
  if (header_length < 6 || division == 0) return false;
  unsigned tracks = 0;
  // The header's own length counts: with 6, the next chunk is at 8 + 6 = 14.
  uint64_t at = 8 + uint64_t{header_length};
  while (tracks < declared) {
    std::array<uint8_t, 8> chunk{};
    if (at + 8 > size || file.read_at(at, chunk.data(), chunk.size()) != chunk.size())
      return false;
    // Summed in 64 bits, so a length near 4 GiB can't wrap round and send the walk backwards.
    const uint64_t end = at + 8 + be32(chunk.data() + 4);
    if (end > size) return false;
    if (std::memcmp(chunk.data(), "MTrk", 4) == 0) ++tracks;
    at = end;
  }
  // A declared count of 0 skips the loop and is refused here.
  return tracks > 0;
}

}  // namespace wmd
