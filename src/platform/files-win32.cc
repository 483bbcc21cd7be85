#include "platform/files-win32.h"

#define WIN32_LEAN_AND_MEAN
#include <windows.h>

#include <algorithm>
#include <string>

#include "platform/interrupt.h"

namespace wmd {

namespace {

// Both as the C runtime's fopen shares them, so that the tool locks no one
// out of a file it reads or writes.
constexpr DWORD kShare = FILE_SHARE_READ | FILE_SHARE_WRITE;

// ReadFile and WriteFile take 32-bit counts.
constexpr size_t kMaxTransfer = 1u << 30;

FileIdentity identity_of_handle(HANDLE h) {
  FileIdentity id;
  BY_HANDLE_FILE_INFORMATION info;
  if (!GetFileInformationByHandle(h, &info)) return id;
  id.volume = info.dwVolumeSerialNumber;
  id.index = (uint64_t{info.nFileIndexHigh} << 32) | info.nFileIndexLow;
  id.known = true;
  return id;
}

// The identity of the file that path names, without opening it for reading
// or writing; unknown when there is no such file.
FileIdentity identity_of_path(const std::wstring& path) {
  // No access asked for: enough to learn which file it is, and no lock on
  // it; a directory needs backup semantics to be opened at all.
  HANDLE h = CreateFileW(path.c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                         OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  if (h == INVALID_HANDLE_VALUE) return {};
  FileIdentity id = identity_of_handle(h);
  CloseHandle(h);
  return id;
}

}  // namespace

Win32ArchiveFile::Win32ArchiveFile(void* handle, const Win32Names& names, const LongPaths& paths)
    : handle_(handle),
      id_(identity_of_handle(static_cast<HANDLE>(handle))),
      names_(names),
      paths_(paths) {}

std::unique_ptr<ArchiveFile> Win32ArchiveFile::open(const std::wstring& wide,
                                                    const Win32Names& names,
                                                    const LongPaths& paths) {
  // Without backup semantics a directory can't be opened, so it is refused
  // like a missing file.
  HANDLE h = CreateFileW(wide.c_str(), GENERIC_READ, kShare, nullptr, OPEN_EXISTING,
                         FILE_ATTRIBUTE_NORMAL, nullptr);
  if (h == INVALID_HANDLE_VALUE) return nullptr;
  return std::make_unique<Win32ArchiveFile>(h, names, paths);
}

Win32ArchiveFile::~Win32ArchiveFile() { CloseHandle(static_cast<HANDLE>(handle_)); }

size_t Win32ArchiveFile::read_at(uint64_t offset, uint8_t* buf, size_t n) {
  size_t got = 0;
  while (got < n) {
    const uint64_t at = offset + got;
    OVERLAPPED where{};
    where.Offset = static_cast<DWORD>(at);
    where.OffsetHigh = static_cast<DWORD>(at >> 32);
    DWORD want = static_cast<DWORD>(std::min(n - got, kMaxTransfer));
    DWORD r = 0;
    // Past the end a positional read fails with ERROR_HANDLE_EOF or reads
    // nothing; either way the archive has no more bytes there.
    if (!ReadFile(static_cast<HANDLE>(handle_), buf + got, want, &r, &where) || r == 0) break;
    got += r;
  }
  return got;
}

bool Win32ArchiveFile::is_same_file(const std::string& path) const {
  if (!id_.known) return false;
  FileIdentity other = identity_of_path(paths_.system_form(names_.to_wide(path)));
  return other.known && other.volume == id_.volume && other.index == id_.index;
}

uint64_t Win32ArchiveFile::size() {
  LARGE_INTEGER n;
  if (!GetFileSizeEx(static_cast<HANDLE>(handle_), &n) || n.QuadPart < 0) return ArchiveFile::size();
  return static_cast<uint64_t>(n.QuadPart);
}

Win32Files::Handle Win32Files::create(const Name& name) {
  HANDLE h = CreateFileW(name.c_str(), GENERIC_WRITE, kShare | FILE_SHARE_DELETE, nullptr,
                         CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  return h == INVALID_HANDLE_VALUE ? kClosed : h;
}

Win32Files::Handle Win32Files::create_new(const Name& name, bool* taken) {
  HANDLE h = CreateFileW(name.c_str(), GENERIC_WRITE, kShare | FILE_SHARE_DELETE, nullptr,
                         CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (h == INVALID_HANDLE_VALUE) *taken = GetLastError() == ERROR_FILE_EXISTS;
  return h == INVALID_HANDLE_VALUE ? kClosed : h;
}

bool Win32Files::rename(const Name& from, const Name& to) {
  return MoveFileExW(from.c_str(), to.c_str(), MOVEFILE_REPLACE_EXISTING) != 0;
}

bool Win32Files::write(Handle h, const uint8_t* data, size_t n) {
  while (n > 0) {
    DWORD want = static_cast<DWORD>(std::min(n, kMaxTransfer));
    DWORD w = 0;
    if (!WriteFile(static_cast<HANDLE>(h), data, want, &w, nullptr) || w == 0) return false;
    data += w;
    n -= w;
  }
  return true;
}

bool Win32Files::close(Handle h) { return CloseHandle(static_cast<HANDLE>(h)) != 0; }

void Win32Files::remove(const Name& name) { DeleteFileW(name.c_str()); }

// The handle is shared for deletion: the name is all the interrupt needs.
bool Win32Files::watch(const Name& name, Handle) { return interrupt::watch(name); }

}  // namespace wmd
