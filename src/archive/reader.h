// A read position over an archive, with the seeks and little-endian reads
// that the directory layouts are described in.
#pragma once

#include <array>
#include <cstdint>

#include "platform/files.h"

namespace wmd {

class ArchiveReader {
 public:
  explicit ArchiveReader(ArchiveFile& file) : file_(file) {}

  void seek(uint64_t offset) { pos_ = offset; }
  void skip(uint64_t count) { pos_ += count; }
  uint64_t position() const { return pos_; }

  // The byte at the position, or -1 at the end of the archive; only a byte
  // actually read moves the position.
  int read_byte();
  // Little-endian values; false when the archive ends inside the value.
  bool read_u8(uint8_t* value);
  bool read_u16(uint16_t* value);
  bool read_u32(uint32_t* value);

 private:
  ArchiveFile& file_;
  uint64_t pos_ = 0;
  // Directory records are small and read in order: one block at a time.
  std::array<uint8_t, 512> block_{};
  uint64_t block_start_ = 0;
  size_t block_size_ = 0;
};

}  // namespace wmd
