/*
 * Holds small writes back until the buffer would overflow, then passes them to write_all in order;
 * after one failure nothing more is written.
 */
#include "platform/buffered_output.h"

#include <cstring>

namespace wmd {

BufferedOutput::BufferedOutput(size_t capacity)
    : capacity_(capacity), buffer_(new uint8_t[capacity]) {}

bool BufferedOutput::flush() {
  if (!failed_ && used_ > 0 && !write_all(buffer_.get(), used_)) failed_ = true;
  used_ = 0;
  return !failed_;
}

bool BufferedOutput::write(const uint8_t* data, size_t n) {
  if (failed_) return false;
  // Held bytes go first to keep the order: with 65530 of 65536 used, 10 more force a flush.
  if (used_ + n > capacity_ && !flush()) return false;
  // A block as large as the buffer gains nothing from a copy into it.
  if (n >= capacity_) {
    if (!write_all(data, n)) failed_ = true;
    return !failed_;
  }
  if (n > 0) std::memcpy(buffer_.get() + used_, data, n);
  used_ += n;
  return true;
}

size_t BufferedOutput::take_held(uint8_t* to, size_t max) {
  const size_t n = used_;
  if (failed_ || n > max) return 0;
  if (n > 0) std::memcpy(to, buffer_.get(), n);
  used_ = 0;
  return n;
}

bool BufferedOutput::close() {
  bool ok = flush();
  // Release comes first in the condition, so the file is closed even after a failed flush.
  return release() && ok;
}

}  // namespace wmd
