// A read position over an archive, with the seeks and little-endian reads
// that the directory layouts are described in.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>

#include "platform/files.h"

namespace wmd {

class ArchiveReader {
 public:
  explicit ArchiveReader(ArchiveFile& file) : file_(file) {}

  void seek(uint64_t offset) {
    pos_ = offset;
    at_ = offset >= block_start_ && offset - block_start_ < block_size_
              ? static_cast<size_t>(offset - block_start_)
              : block_size_;
  }

  // The byte at the position, or -1 at the end of the archive; only a byte
  // actually read moves the position. Inline, and within the block without
  // 64-bit arithmetic: the directories are read a byte at a time.
  int read_byte() {
    if (at_ >= block_size_ && !fetch()) return -1;
    ++pos_;
    return block_[at_++];
  }
  // A little-endian value of 0 to 4 bytes; false when the archive ends
  // inside it.
  bool read_le(uint8_t width, uint32_t* value);
  // The n bytes at offset, straight from the block (read afresh where they
  // lie outside it); null where the archive ends before their last byte.
  // The position is left at offset.
  const uint8_t* bytes_at(uint64_t offset, size_t n);
  // The little-endian value of 0 to 4 bytes at b.
  static uint32_t le_at(const uint8_t* b, uint8_t width);
  // Whether these bytes stand at this offset, read one by one while they
  // match; the end of the archive is a mismatch.
  bool holds(uint64_t offset, std::string_view bytes);

 private:
  ArchiveFile& file_;
  uint64_t pos_ = 0;
  // Directory records are small and read in order: one block at a time.
  std::array<uint8_t, 512> block_{};
  uint64_t block_start_ = 0;
  size_t block_size_ = 0;
  // Where the position lies in the block; block_size_ when outside it.
  size_t at_ = 0;

  // Reads the block that begins at the position; false at the end.
  bool fetch();
};

}  // namespace wmd
