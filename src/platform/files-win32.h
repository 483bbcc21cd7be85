#pragma once

#include <cstdint>
#include <vector>

#include "platform/buffered_output.h"
#include "platform/long_paths-win32.h"
#include "platform/names-win32.h"
#include "platform/files.h"

namespace wmd {

// Which file a handle is open on: the volume and the file's index on it,
// the same whichever name, case or link reached it.
struct FileIdentity {
  uint32_t volume = 0;
  uint64_t index = 0;
  bool known = false;
};

class Win32ArchiveFile : public ArchiveFile {
 public:
  // Takes ownership of handle, a file open for reading; names and paths
  // turn the paths it is compared with into the system's.
  Win32ArchiveFile(void* handle, const Win32Names& names, const LongPaths& paths);
  ~Win32ArchiveFile() override;
  size_t read_at(uint64_t offset, uint8_t* buf, size_t n) override;
  bool is_same_file(const std::string& path) const override;
  uint64_t size() override;

 private:
  void* handle_;
  FileIdentity id_;
  const Win32Names& names_;
  const LongPaths& paths_;
};

// Writes through a buffer of its own; every failure is remembered, so that
// close() can tell whether the file on disk is complete.
class Win32OutputFile : public BufferedOutput {
 public:
  // Takes ownership of handle, a file open for writing.
  explicit Win32OutputFile(void* handle);
  ~Win32OutputFile() override;

 private:
  bool write_all(const uint8_t* data, size_t n) override;
  bool release() override;

  void* handle_;
};

}  // namespace wmd
