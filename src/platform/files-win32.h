#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "platform/long_paths-win32.h"
#include "platform/names-win32.h"
#include "platform/files.h"
#include "platform/watched_output.h"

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
  // Opens the file that wide (in the file functions' form) names; null when
  // it can't be opened, a directory included.
  static std::unique_ptr<ArchiveFile> open(const std::wstring& wide, const Win32Names& names,
                                           const LongPaths& paths);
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

// The Windows primitives of the output protocol (watched_output.h): names
// are UTF-16 in the form the file functions take, files are handles, shared
// for deletion so that the interrupt can remove one still open.
struct Win32Files {
  using Handle = void*;
  using Name = std::wstring;
  static constexpr Handle kClosed = nullptr;
  static Handle create(const Name& name);
  static Handle create_new(const Name& name, bool* taken);
  static bool rename(const Name& from, const Name& to);
  static bool write(Handle h, const uint8_t* data, size_t n);
  static bool close(Handle h);
  static void remove(const Name& name);
  static bool watch(const Name& name, Handle);
  static void closed() {}
  static int descriptor(Handle) { return kNoDescriptor; }
};

}  // namespace wmd
