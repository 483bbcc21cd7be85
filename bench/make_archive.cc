// Writes a benchmark archive of equal entries laid end to end behind the
// directory, and optionally the same entry data alone (what split gets).
//
//   make_archive dat|dat-aligned|wlk ARCHIVE COUNT SIZE [DATA]
//
// dat-aligned pads the directory so that the data starts 44 bytes into a
// 4 KiB page, where it also stands in each WAVE file behind its header: with
// SIZE a multiple of 4096 every entry can then go by the in-kernel copy.
//
// The data streams out in blocks, so a 1 GiB entry needs no 1 GiB of memory.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "support/archive_builder.h"

namespace {

// Equal entries end to end from `first`, the first one's data.
std::vector<archive_builder::Record> records(uint32_t count, uint32_t size, uint32_t first,
                                             uint32_t sample_rate) {
  std::vector<archive_builder::Record> r;
  for (uint32_t i = 0; i < count; ++i) r.push_back({0, first + i * size, size, sample_rate});
  return r;
}

// DAT: with `aligned`, zeros up to the next offset of 44 within a page.
std::vector<uint8_t> dat_directory(uint32_t count, uint32_t size, bool aligned) {
  uint32_t start = wmd::kDatLayout.record_offset(count);
  if (aligned) start += (4096 + 44 - start % 4096) % 4096;
  std::vector<uint8_t> b = archive_builder::directory(wmd::kDat, wmd::kDatLayout,
                                                      records(count, size, start, 0), {{}, true});
  b.resize(start, 0);
  return b;
}

// Plain WLK: 8-bit mono at 22050.
std::vector<uint8_t> wlk_directory(uint32_t count, uint32_t size) {
  return archive_builder::directory(
      wmd::kWlk, wmd::kPlainWlk,
      records(count, size, wmd::kPlainWlk.record_offset(count), 22050), {{}, true});
}

// Sample-like bytes that no file system can store as holes.
void fill(std::vector<uint8_t>& block, uint64_t& state) {
  for (uint8_t& byte : block) {
    state ^= state << 13;
    state ^= state >> 7;
    state ^= state << 17;
    byte = static_cast<uint8_t>(state >> 24);
  }
}

bool write_all(FILE* f, const uint8_t* p, size_t n) { return std::fwrite(p, 1, n, f) == n; }

}  // namespace

int main(int argc, char** argv) {
  const bool wlk = argc >= 5 && std::strcmp(argv[1], "wlk") == 0;
  const bool aligned = argc >= 5 && std::strcmp(argv[1], "dat-aligned") == 0;
  if (argc < 5 || (!wlk && !aligned && std::strcmp(argv[1], "dat") != 0)) {
    std::fprintf(stderr, "usage: make_archive dat|dat-aligned|wlk ARCHIVE COUNT SIZE [DATA]\n");
    return 2;
  }
  const uint32_t count = static_cast<uint32_t>(std::strtoul(argv[3], nullptr, 10));
  const uint32_t size = static_cast<uint32_t>(std::strtoul(argv[4], nullptr, 10));
  std::vector<uint8_t> dir = wlk ? wlk_directory(count, size) : dat_directory(count, size, aligned);
  FILE* archive = std::fopen(argv[2], "wb");
  FILE* data = argc > 5 ? std::fopen(argv[5], "wb") : nullptr;
  if (archive == nullptr || (argc > 5 && data == nullptr)) {
    std::perror("make_archive");
    return 1;
  }
  bool ok = write_all(archive, dir.data(), dir.size());
  std::vector<uint8_t> block(1 << 20);
  uint64_t state = 0x9E3779B97F4A7C15u;
  for (uint64_t left = uint64_t{count} * size; ok && left > 0;) {
    block.resize(left < block.size() ? left : block.size());
    fill(block, state);
    ok = write_all(archive, block.data(), block.size()) &&
         (data == nullptr || write_all(data, block.data(), block.size()));
    left -= block.size();
  }
  ok = std::fclose(archive) == 0 && ok;
  if (data != nullptr) ok = std::fclose(data) == 0 && ok;
  if (!ok) std::perror("make_archive");
  return ok ? 0 : 1;
}
