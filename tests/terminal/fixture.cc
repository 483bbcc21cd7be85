#include "fixture.h"

#include <fstream>
#include <stdexcept>

namespace term {

namespace {

void u16(std::string& b, uint32_t v) {
  b.push_back(static_cast<char>(v & 0xFF));
  b.push_back(static_cast<char>((v >> 8) & 0xFF));
}

void u32(std::string& b, uint32_t v) {
  u16(b, v & 0xFFFF);
  u16(b, v >> 16);
}

constexpr uint32_t kHeader = 2, kRecord = 14, kRate = 11025;

}  // namespace

std::string plain_wlk(unsigned entries) {
  std::string b;
  u16(b, entries);
  uint32_t start = kHeader + kRecord * entries;
  for (unsigned i = 0; i < entries; ++i) {
    u16(b, 0x0000);
    u32(b, start);
    u32(b, i + 1);
    u32(b, kRate);
    start += i + 1;
  }
  for (unsigned i = 0; i < entries; ++i) b.append(i + 1, static_cast<char>(0x80 + i));
  return b;
}

uint64_t wave_size(unsigned index) { return 44 + index + 1; }

void write_file(const std::string& path, const std::string& bytes) {
  std::ofstream f(path, std::ios::binary | std::ios::trunc);
  f.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  if (!f) throw std::runtime_error("cannot write " + path);
}

}  // namespace term
