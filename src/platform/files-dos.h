#pragma once

#include <cstdint>
#include <string>

#include "platform/files.h"
#include "platform/watched_output.h"

namespace wmd {

class DosArchiveFile : public ArchiveFile {
 public:
  // Takes ownership of handle; canonical is the file's name as int 21h
  // 60h gives it, taken when it was opened.
  DosArchiveFile(int handle, const char (&canonical)[128]);
  ~DosArchiveFile() override;
  size_t read_at(uint64_t offset, uint8_t* buf, size_t n) override;
  // DOS has no file identities: names are compared in their canonical form,
  // and an existing file that has the archive's size, date, time and first
  // bytes counts as the archive too, since one directory can be reached by
  // two drive letters (a second MOUNT, two network letters for one share)
  // that canonical names can't see through. An identical copy is refused
  // as well, which costs a run; taking the archive for another costs it.
  bool is_same_file(const std::string& path) const override;
  uint64_t size() override;
  // The handle, which the DOS copy reads from (seeking first).
  int descriptor() const override { return handle_; }

 private:
  bool has_contents_of(const char* path) const;

  int handle_;
  int64_t size_ = -1;
  int64_t date_and_time_ = -1;
  char canonical_[128];
};

// The DOS primitives of the output protocol (watched_output.h): names are
// the run's bytes, files are handles, and the interrupt keeps the handle of
// the file being written, since DOS must close a file before removing it.
struct DosFiles {
  using Handle = int;
  using Name = std::string;
  static constexpr Handle kClosed = -1;
  static Handle create(const Name& name);
  static bool write(Handle handle, const uint8_t* data, size_t n);
  static bool close(Handle handle);
  static void remove(const Name& name);
  static bool watch(const Name& name, Handle handle);
  static void closed();
  // The handle, which the DOS copy writes to.
  static int descriptor(Handle handle) { return handle; }
};

// Gathers the WAVE header and small entries into one write; a block of the
// data copy goes out directly.
inline constexpr size_t kDosOutputBuffer = 4096;

}  // namespace wmd
