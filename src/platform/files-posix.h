#pragma once

#include <sys/types.h>

#include <vector>

#include "platform/platform.h"

namespace wmd {

class PosixArchiveFile : public ArchiveFile {
 public:
  // Takes ownership of fd, an open regular file.
  PosixArchiveFile(int fd, dev_t dev, ino_t ino);
  ~PosixArchiveFile() override;
  size_t read_at(uint64_t offset, uint8_t* buf, size_t n) override;
  bool is_same_file(const std::string& path) const override;
  int fd() const { return fd_; }

 private:
  int fd_;
  dev_t dev_;
  ino_t ino_;
};

// Writes through a buffer of its own; every failure is remembered, so that
// close() can tell whether the file on disk is complete.
class PosixOutputFile : public OutputFile {
 public:
  explicit PosixOutputFile(int fd);
  ~PosixOutputFile() override;
  bool write(const uint8_t* data, size_t n) override;
  bool close() override;
  // Writes out the buffer; the descriptor then stands at the end of the data.
  bool flush();
  int fd() const { return fd_; }
  void mark_failed() { failed_ = true; }

 private:
  bool write_all(const uint8_t* data, size_t n);

  int fd_;
  bool failed_ = false;
  std::vector<uint8_t> buffer_;
};

}  // namespace wmd
