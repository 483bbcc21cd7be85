// An archive that is a span of the fuzzer's bytes.
#pragma once

#include <algorithm>
#include <cstring>

#include "platform/platform.h"

namespace wmd::fuzz {

// Borrows the bytes without copying them, so they must outlive this object.
class MemoryArchive : public ArchiveFile {
 public:
  MemoryArchive(const uint8_t* data, size_t size) : data_(data), size_(size) {}
  size_t read_at(uint64_t offset, uint8_t* buf, size_t n) override {
    if (offset >= size_) return 0;
    // The check above keeps the subtraction from wrapping; asking for 10 bytes at offset 6 of 10
    // gives 4.
    size_t got = static_cast<size_t>(std::min<uint64_t>(n, size_ - offset));
    std::memcpy(buf, data_ + offset, got);
    return got;
  }
  bool is_same_file(const std::string&) const override { return false; }

 private:
  const uint8_t* data_;
  size_t size_;
};

}  // namespace wmd::fuzz
