/*
 * Serves single bytes, little-endian fields and short runs from one buffered block. pos_ is the
 * archive offset and at_ its index in the block; reads move both together, and a seek outside the
 * block parks at_ at block_size_, so that the next read refills it.
 */
#include "archive/reader.h"

namespace wmd {

bool ArchiveReader::fetch() {
  block_start_ = pos_;
  block_size_ = file_.read_at(pos_, block_.data(), block_.size());
  at_ = 0;
  return block_size_ != 0;
}

uint32_t ArchiveReader::le_at(const uint8_t* b, uint8_t width) {
  // Each width as one expression, which the compiler reads as a single load.
  switch (width) {
    case 4:
      return uint32_t{b[0]} | uint32_t{b[1]} << 8 | uint32_t{b[2]} << 16 | uint32_t{b[3]} << 24;
    case 2:
      return uint32_t{b[0]} | uint32_t{b[1]} << 8;
    default: {
      uint32_t v = 0;
      for (uint8_t i = 0; i < width; ++i) v |= static_cast<uint32_t>(b[i]) << (8 * i);
      return v;
    }
  }
}

bool ArchiveReader::read_le(uint8_t width, uint32_t* value) {
  uint32_t v = 0;
  if (at_ < block_size_ && block_size_ - at_ >= width) {
    // The whole field within the block: straight from it.
    v = le_at(block_.data() + at_, width);
    at_ += width;
    pos_ += width;
  } else {
    for (uint8_t i = 0; i < width; ++i) {
      const int b = read_byte();
      // *value stays untouched here, though the position has moved past the bytes read.
      if (b < 0) return false;
      v |= static_cast<uint32_t>(b) << (8 * i);
    }
  }
  *value = v;
  return true;
}

const uint8_t* ArchiveReader::bytes_at(uint64_t offset, size_t n) {
  seek(offset);
  // A refill starts the block at offset itself, so up to 512 bytes fit; the next refill overwrites
  // them.
  if ((at_ >= block_size_ || block_size_ - at_ < n) && (!fetch() || block_size_ < n)) return nullptr;
  return block_.data() + at_;
}

bool ArchiveReader::holds(uint64_t offset, std::string_view bytes) {
  seek(offset);
  for (char expected : bytes) {
    if (read_byte() != static_cast<unsigned char>(expected)) return false;
  }
  return true;
}

}  // namespace wmd
