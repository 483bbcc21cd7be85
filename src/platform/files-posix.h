#pragma once

#include <sys/types.h>

#include <string>

#include "platform/files.h"
#include "platform/watched_output.h"

namespace wmd {

class PosixArchiveFile : public ArchiveFile {
 public:
  // Takes ownership of fd, an open regular file.
  PosixArchiveFile(int fd, dev_t dev, ino_t ino);
  ~PosixArchiveFile() override;
  size_t read_at(uint64_t offset, uint8_t* buf, size_t n) override;
  bool is_same_file(const std::string& path) const override;
  uint64_t size() override;
  int descriptor() const override { return fd_; }

 private:
  int fd_;
  dev_t dev_;
  ino_t ino_;
};

// The POSIX primitives of the output protocol (watched_output.h): names are
// the system's bytes, files are descriptors.
struct PosixFiles {
  using Handle = int;
  using Name = std::string;
  static constexpr Handle kClosed = -1;
  static Handle create(const Name& name);
  static Handle create_new(const Name& name, bool* taken);
  static bool rename(const Name& from, const Name& to);
  static bool write(Handle fd, const uint8_t* data, size_t n);
  static bool close(Handle fd);
  static void remove(const Name& name);
  static bool watch(const Name& name, Handle);
  static void closed() {}
  static int descriptor(Handle fd) { return fd; }
};

}  // namespace wmd
