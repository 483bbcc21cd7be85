#include "platform/buffered_output.h"

namespace wmd {

BufferedOutput::BufferedOutput(size_t capacity) : capacity_(capacity) {
  buffer_.reserve(capacity_);
}

bool BufferedOutput::flush() {
  if (!failed_ && !buffer_.empty() && !write_all(buffer_.data(), buffer_.size()))
    failed_ = true;
  buffer_.clear();
  return !failed_;
}

bool BufferedOutput::write(const uint8_t* data, size_t n) {
  if (failed_) return false;
  if (buffer_.size() + n > capacity_ && !flush()) return false;
  // A block as large as the buffer gains nothing from a copy into it.
  if (n >= capacity_) {
    if (!write_all(data, n)) failed_ = true;
    return !failed_;
  }
  buffer_.insert(buffer_.end(), data, data + n);
  return true;
}

size_t BufferedOutput::take_held(uint8_t* to, size_t max) {
  const size_t n = buffer_.size();
  if (failed_ || n > max) return 0;
  for (size_t i = 0; i < n; ++i) to[i] = buffer_[i];
  buffer_.clear();
  return n;
}

bool BufferedOutput::close() {
  bool ok = flush();
  return release() && ok;
}

}  // namespace wmd
