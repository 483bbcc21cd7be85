#include "platform/buffered_output.h"

namespace wmd {

namespace {
constexpr size_t kOutputBuffer = size_t{64} * 1024;
}  // namespace

BufferedOutput::BufferedOutput() { buffer_.reserve(kOutputBuffer); }

bool BufferedOutput::flush() {
  if (!failed_ && !buffer_.empty() && !write_all(buffer_.data(), buffer_.size()))
    failed_ = true;
  buffer_.clear();
  return !failed_;
}

bool BufferedOutput::write(const uint8_t* data, size_t n) {
  if (failed_) return false;
  if (buffer_.size() + n > kOutputBuffer && !flush()) return false;
  // A block as large as the buffer gains nothing from a copy into it.
  if (n >= kOutputBuffer) {
    if (!write_all(data, n)) failed_ = true;
    return !failed_;
  }
  buffer_.insert(buffer_.end(), data, data + n);
  return true;
}

bool BufferedOutput::close() {
  bool ok = flush();
  return release() && ok;
}

}  // namespace wmd
