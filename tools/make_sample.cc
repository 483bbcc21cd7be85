// Writes a small plain WLK archive of three short tones (8-bit mono,
// 16-bit mono, 8-bit stereo), for trying the tool out.
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <vector>

#include "support/archive_builder.h"

namespace {

struct Tone {
  uint16_t type;
  uint32_t hz;
  double pitch;
};

// A quarter of a second of a sine tone in the entry's own sample format.
std::vector<uint8_t> samples(const Tone& t) {
  std::vector<uint8_t> data;
  const uint32_t frames = t.hz / 4;
  const double kPi = 3.14159265358979323846;
  for (uint32_t i = 0; i < frames; ++i) {
    double s = 0.5 * std::sin(2 * kPi * t.pitch * i / t.hz);
    if (t.type == 0x8000) {
      const uint16_t v = static_cast<uint16_t>(static_cast<int16_t>(s * 32767));
      data.push_back(static_cast<uint8_t>(v));  // little-endian
      data.push_back(static_cast<uint8_t>(v >> 8));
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
  std::vector<archive_builder::Entry> entries;
  for (const Tone& t : tones) entries.push_back(archive_builder::entry(samples(t), t.type, t.hz));
  const std::vector<uint8_t> archive =
      archive_builder::archive(wmd::kWlk, wmd::kPlainWlk, entries, {{}, true}).bytes;

  FILE* f = std::fopen(argv[1], "wb");
  if (!f || std::fwrite(archive.data(), 1, archive.size(), f) != archive.size() ||
      std::fclose(f) != 0) {
    std::fprintf(stderr, "make_sample: cannot write %s\n", argv[1]);
    return 1;
  }
  return 0;
}
