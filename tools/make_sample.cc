// Writes a small plain WLK archive of three short tones (8-bit mono,
// 16-bit mono, 8-bit stereo), for trying the tool out.
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <vector>

#include "output/little_endian.h"

namespace {

struct Tone {
  uint16_t type;
  uint32_t hz;
  double pitch;
};

using wmd::put_u16le;
using wmd::put_u32le;

// A quarter of a second of a sine tone in the entry's own sample format.
std::vector<uint8_t> samples(const Tone& t) {
  std::vector<uint8_t> data;
  const uint32_t frames = t.hz / 4;
  const double kPi = 3.14159265358979323846;
  for (uint32_t i = 0; i < frames; ++i) {
    double s = 0.5 * std::sin(2 * kPi * t.pitch * i / t.hz);
    if (t.type == 0x8000) {
      put_u16le(data, static_cast<uint16_t>(static_cast<int16_t>(s * 32767)));
    } else {
      uint8_t u = static_cast<uint8_t>(128 + s * 127);
      data.push_back(u);
      if (t.type == 0x4000) data.push_back(u);  // both channels
    }
  }
  return data;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: make_sample ARCHIVE.WLK\n");
    return 2;
  }
  const Tone tones[] = {{0x0000, 11025, 440.0}, {0x8000, 22050, 660.0}, {0x4000, 11025, 550.0}};
  const uint32_t count = sizeof tones / sizeof tones[0];
  std::vector<std::vector<uint8_t>> data;
  for (const Tone& t : tones) data.push_back(samples(t));

  std::vector<uint8_t> archive;
  put_u16le(archive, static_cast<uint16_t>(count));
  uint32_t start = 2 + 14 * count;
  for (uint32_t i = 0; i < count; ++i) {
    put_u16le(archive, tones[i].type);
    put_u32le(archive, start);
    put_u32le(archive, static_cast<uint32_t>(data[i].size()));
    put_u32le(archive, tones[i].hz);
    start += static_cast<uint32_t>(data[i].size());
  }
  for (const auto& d : data) archive.insert(archive.end(), d.begin(), d.end());

  FILE* f = std::fopen(argv[1], "wb");
  if (!f || std::fwrite(archive.data(), 1, archive.size(), f) != archive.size() ||
      std::fclose(f) != 0) {
    std::fprintf(stderr, "make_sample: cannot write %s\n", argv[1]);
    return 1;
  }
  return 0;
}
