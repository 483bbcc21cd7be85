#include "archive/reader.h"

namespace wmd {

bool ArchiveReader::fetch() {
  block_start_ = pos_;
  block_size_ = file_.read_at(pos_, block_.data(), block_.size());
  at_ = 0;
  return block_size_ != 0;
}

bool ArchiveReader::read_le(uint8_t width, uint32_t* value) {
  uint32_t v = 0;
  if (at_ < block_size_ && block_size_ - at_ >= width) {
    // The whole field within the block: straight from it, each width as
    // one expression, which the compiler reads as a single load.
    const uint8_t* b = block_.data() + at_;
    switch (width) {
      case 4:
        v = uint32_t{b[0]} | uint32_t{b[1]} << 8 | uint32_t{b[2]} << 16 | uint32_t{b[3]} << 24;
        break;
      case 2:
        v = uint32_t{b[0]} | uint32_t{b[1]} << 8;
        break;
      default:
        for (uint8_t i = 0; i < width; ++i) v |= static_cast<uint32_t>(b[i]) << (8 * i);
    }
    at_ += width;
    pos_ += width;
  } else {
    for (uint8_t i = 0; i < width; ++i) {
      const int b = read_byte();
      if (b < 0) return false;
      v |= static_cast<uint32_t>(b) << (8 * i);
    }
  }
  *value = v;
  return true;
}

bool ArchiveReader::holds(uint64_t offset, std::string_view bytes) {
  seek(offset);
  for (char expected : bytes) {
    if (read_byte() != static_cast<unsigned char>(expected)) return false;
  }
  return true;
}

}  // namespace wmd
