#pragma once

#include <cstdint>

#include "platform/buffered_output.h"
#include "platform/platform.h"

namespace wmd {

class DosArchiveFile : public ArchiveFile {
 public:
  // Takes ownership of handle; canonical is the file's name as int 21h
  // 60h gives it, taken when it was opened.
  DosArchiveFile(int handle, const char (&canonical)[128]);
  ~DosArchiveFile() override;
  size_t read_at(uint64_t offset, uint8_t* buf, size_t n) override;
  // DOS has no file identities: names are compared in their canonical form.
  bool is_same_file(const std::string& path) const override;

 private:
  int handle_;
  uint32_t position_ = 0;  // where the handle stands, so that reads in
                           // order need no seek
  char canonical_[128];
};

class DosOutputFile : public BufferedOutput {
 public:
  // Takes ownership of handle, a file open for writing.
  explicit DosOutputFile(int handle);
  ~DosOutputFile() override;

 private:
  bool write_all(const uint8_t* data, size_t n) override;
  bool release() override;

  int handle_;
};

}  // namespace wmd
