#pragma once

#include <sys/types.h>

#include <vector>

#include "platform/buffered_output.h"
#include "platform/files.h"

namespace wmd {

class PosixArchiveFile : public ArchiveFile {
 public:
  // Takes ownership of fd, an open regular file.
  PosixArchiveFile(int fd, dev_t dev, ino_t ino);
  ~PosixArchiveFile() override;
  size_t read_at(uint64_t offset, uint8_t* buf, size_t n) override;
  bool is_same_file(const std::string& path) const override;
  uint64_t size() override;
  int fd() const { return fd_; }

 private:
  int fd_;
  dev_t dev_;
  ino_t ino_;
};

class PosixOutputFile : public BufferedOutput {
 public:
  // Takes ownership of fd, a file open for writing.
  explicit PosixOutputFile(int fd);
  ~PosixOutputFile() override;
  int fd() const { return fd_; }

 private:
  bool write_all(const uint8_t* data, size_t n) override;
  bool release() override;

  int fd_;
};

}  // namespace wmd
