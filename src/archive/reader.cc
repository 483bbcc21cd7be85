#include "archive/reader.h"

namespace wmd {

int ArchiveReader::read_byte() {
  if (pos_ < block_start_ || pos_ >= block_start_ + block_size_) {
    block_start_ = pos_;
    block_size_ = file_.read_at(pos_, block_.data(), block_.size());
    if (block_size_ == 0) return -1;
  }
  // Within the block, so below its size whatever the width of size_t.
  return block_[static_cast<size_t>(pos_++ - block_start_)];
}

bool ArchiveReader::read_u8(uint8_t* value) {
  int b = read_byte();
  if (b < 0) return false;
  *value = static_cast<uint8_t>(b);
  return true;
}

bool ArchiveReader::read_u16(uint16_t* value) {
  uint16_t v = 0;
  for (int i = 0; i < 2; ++i) {
    int b = read_byte();
    if (b < 0) return false;
    v = static_cast<uint16_t>(v | (b << (8 * i)));
  }
  *value = v;
  return true;
}

bool ArchiveReader::read_u32(uint32_t* value) {
  uint32_t v = 0;
  for (int i = 0; i < 4; ++i) {
    int b = read_byte();
    if (b < 0) return false;
    v |= static_cast<uint32_t>(b) << (8 * i);
  }
  *value = v;
  return true;
}

}  // namespace wmd
