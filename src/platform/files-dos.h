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
  // Into seg:off, outside the data segment; the bytes read.
  uint16_t read_far(uint64_t offset, uint16_t seg, uint16_t off, uint16_t n);
  // DOS has no file identities: names are compared in their canonical form,
  // and an existing file that has the archive's size, date, time and first
  // bytes counts as the archive too, since one directory can be reached by
  // two drive letters (a second MOUNT, two network letters for one share)
  // that canonical names can't see through. An identical copy is refused
  // as well, which costs a run; taking the archive for another costs it.
  bool is_same_file(const std::string& path) const override;

 private:
  bool seek_to(uint32_t at);
  bool has_contents_of(const char* path) const;

  int handle_;
  int64_t size_ = -1;
  int64_t date_and_time_ = -1;
  uint32_t position_ = 0;  // where the handle stands, so that reads in
                           // order need no seek
  char canonical_[128];
};

class DosOutputFile : public BufferedOutput {
 public:
  // Takes ownership of handle, a file open for writing.
  explicit DosOutputFile(int handle);
  ~DosOutputFile() override;
  // Moves the bytes held back, if no more than max, to seg:off and returns
  // their count; more are written out first and 0 returned.
  uint16_t move_held_bytes(uint16_t seg, uint16_t off, uint16_t max);
  // Writes n bytes from seg:off; false once any byte of the file is lost.
  bool write_far(uint16_t seg, uint16_t off, uint16_t n);

 private:
  bool write_all(const uint8_t* data, size_t n) override;
  bool release() override;

  int handle_;
};

}  // namespace wmd
