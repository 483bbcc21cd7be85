#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>

#include "platform/files.h"

namespace wmd {

// Gathers a header and small entries into one write.
inline constexpr size_t kOutputBufferBytes = size_t{64} * 1024;

// An output file that gathers small writes (the header's fields) in a buffer
// of its own and remembers every failure, so that close() can tell whether
// the file on disk is complete. Each platform supplies the raw write and the
// release of its file (watched_output.h), and may choose the buffer's size.
class BufferedOutput : public OutputFile {
 public:
  bool write(const uint8_t* data, size_t n) final;
  bool close() final;
  bool flush() final;
  size_t take_held(uint8_t* to, size_t max) final;

 protected:
  explicit BufferedOutput(size_t capacity = kOutputBufferBytes);
  // Writes all n bytes; false when any of them could not be written.
  virtual bool write_all(const uint8_t* data, size_t n) = 0;
  // Closes the file; false when the system reports written data lost.
  virtual bool release() = 0;
  // Whether any write so far has failed.
  bool failed() const { return failed_; }

 private:
  bool failed_ = false;
  size_t capacity_;
  // Left uninitialised: only the first used_ bytes are ever read.
  std::unique_ptr<uint8_t[]> buffer_;
  size_t used_ = 0;
};

}  // namespace wmd
