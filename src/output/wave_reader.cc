/*
 * Walks the RIFF chunks from offset 12, noting where the first data chunk lies and keeping the
 * start of the first format chunk. The format is judged only after the walk, which ends once both
 * are found or no further chunk header fits in the file. A failure comes back in the result's
 * problem field, so callers must check it before using the rest.
 */
#include "output/wave_reader.h"

#include <array>
#include <cstring>

#include "output/wave_header.h"

namespace wmd {

namespace {

constexpr uint16_t kFormatFloat = 3;
constexpr uint16_t kFormatExtensible = 0xFFFE;
constexpr uint32_t kPlainFmtBytes = 16;
constexpr uint32_t kExtensibleFmtBytes = 40;
// Every subformat GUID of the registered tags: the tag, then these bytes.
constexpr uint8_t kSubformatTail[14] = {0x00, 0x00, 0x00, 0x00, 0x10, 0x00, 0x80,
                                        0x00, 0x00, 0xAA, 0x00, 0x38, 0x9B, 0x71};

uint16_t u16_at(const uint8_t* p) { return static_cast<uint16_t>(p[0] | (p[1] << 8)); }
uint32_t u32_at(const uint8_t* p) {
  return static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) |
         (static_cast<uint32_t>(p[2]) << 16) | (static_cast<uint32_t>(p[3]) << 24);
}

// Starts from fresh facts, so nothing gathered before the failure leaks out. The chunk name is
// kept as a bare pointer and must outlive the result, as a literal does.
WaveFacts problem(WaveProblem p, const char* chunk = nullptr) {
  WaveFacts f;
  f.problem = p;
  f.chunk = chunk;
  return f;
}

// The format chunk's fields; false (with the problem set) when it is unusable.
bool read_format(const uint8_t* fmt, uint32_t size, WaveFacts& f) {
  if (size < kPlainFmtBytes) {
    f.problem = WaveProblem::fmt_too_short;
    return false;
  }
  f.format_tag = u16_at(fmt);
  f.channels = u16_at(fmt + 2);
  f.rate = u32_at(fmt + 4);
  f.block_align = u16_at(fmt + 12);
  f.bits = u16_at(fmt + 14);
  if (f.format_tag == kFormatExtensible) {
    // The extension's own size must cover its 22 bytes too, whatever the chunk's length says.
    if (size < kExtensibleFmtBytes || u16_at(fmt + 16) < 22) {
      f.problem = WaveProblem::fmt_too_short;
      return false;
    }
    const uint8_t* guid = fmt + 24;
    // An unfamiliar GUID keeps the extensible tag, which then falls through to the compressed case
    // below.
    f.format_tag = std::memcmp(guid + 2, kSubformatTail, sizeof kSubformatTail) == 0
                       ? u16_at(guid)
                       : kFormatExtensible;
  }
  if (f.format_tag == kFormatFloat) {
    f.problem = WaveProblem::float_samples;
    return false;
  }
  if (f.format_tag != kFormatPcm) {
    f.problem = WaveProblem::compressed;
    return false;
  }
  // Bits round up to whole bytes: 12-bit stereo needs 2 x 2 = 4.
  if (f.channels == 0 || f.bits == 0 || f.block_align != f.channels * ((f.bits + 7u) / 8u)) {
    f.problem = WaveProblem::block_align;
    return false;
  }
  return true;
}

}  // namespace

WaveFacts read_wave(ArchiveFile& file) {
  const uint64_t size = file.size();
  std::array<uint8_t, 12> riff{};
  if (file.read_at(0, riff.data(), riff.size()) != riff.size() ||
      std::memcmp(riff.data(), "RIFF", 4) != 0 || std::memcmp(riff.data() + 8, "WAVE", 4) != 0)
    return problem(WaveProblem::not_wave);
  // The chunks up to the file's end: the RIFF size is often wrong, and a
  // chunk that fits the file is read whatever it says.
  std::array<uint8_t, kExtensibleFmtBytes> fmt{};
  uint32_t fmt_size = 0;
  bool have_fmt = false;
  bool have_data = false;
  WaveFacts f;
  uint64_t at = 12;
  while (at + 8 <= size && !(have_fmt && have_data)) {
    std::array<uint8_t, 8> head{};
    if (file.read_at(at, head.data(), head.size()) != head.size()) break;
    const uint32_t length = u32_at(head.data() + 4);
    const uint64_t body = at + 8;
    const bool is_fmt = std::memcmp(head.data(), "fmt ", 4) == 0;
    const bool is_data = std::memcmp(head.data(), "data", 4) == 0;
    if ((is_fmt && !have_fmt) || (is_data && !have_data)) {
      // The sum is 64-bit and cannot wrap. Only these two chunks are checked: an unknown one
      // running past the end just stops the walk.
      if (body + length > size) return problem(WaveProblem::cut_short, is_fmt ? "fmt " : "data");
      if (is_fmt) {
        fmt_size = length;
        // A longer chunk is cut to the 40 bytes used here, while fmt_size keeps the declared
        // length for the checks.
        const size_t want = length < fmt.size() ? length : fmt.size();
        if (file.read_at(body, fmt.data(), want) != want)
          return problem(WaveProblem::cut_short, "fmt ");
        have_fmt = true;
      } else {
        f.data_start = body;
        f.data_length = length;
        have_data = true;
      }
    }
    // Chunks are padded to an even size.
    at = body + length + (length & 1u);
  }
  // A bad format is reported ahead of a missing data chunk.
  if (!have_fmt) return problem(WaveProblem::no_fmt);
  if (!read_format(fmt.data(), fmt_size, f)) return f;
  if (!have_data) return problem(WaveProblem::no_data);
  return f;
}

}  // namespace wmd
