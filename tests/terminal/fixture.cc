/*
 * Builds small archives in memory through archive_builder and writes bytes to disk, giving each
 * entry its own length and sample value so mixed-up entries show.
 */
#include "fixture.h"

#include <fstream>
#include <stdexcept>
#include <vector>

#include "support/archive_builder.h"

namespace term {

// Entry i holds i + 1 bytes of 0x80 + i, 8-bit mono.
std::string plain_wlk(unsigned entries) {
  std::vector<archive_builder::Entry> laid;
  for (unsigned i = 0; i < entries; ++i)
    laid.push_back(archive_builder::entry(std::vector<uint8_t>(i + 1, static_cast<uint8_t>(0x80 + i)), 0x0000, 11025));
  const std::vector<uint8_t> b = archive_builder::archive(wmd::kWlk, wmd::kPlainWlk, laid).bytes;
  return std::string(b.begin(), b.end());
}

// A 44-byte WAVE header plus the entry's index + 1 sample bytes: entry 4 becomes 49 bytes.
uint64_t wave_size(unsigned index) { return 44 + index + 1; }

void write_file(const std::string& path, const std::string& bytes) {
  std::ofstream f(path, std::ios::binary | std::ios::trunc);
  f.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  if (!f) throw std::runtime_error("cannot write " + path);
}

}  // namespace term
