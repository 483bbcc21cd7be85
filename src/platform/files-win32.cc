#include "platform/files-win32.h"

#define WIN32_LEAN_AND_MEAN
#include <windows.h>

#include <algorithm>
#include <string>

#include "platform/interrupt.h"

namespace wmd {

namespace {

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

Win32OutputFile::Win32OutputFile(void* handle) : handle_(handle) {}

Win32OutputFile::~Win32OutputFile() {
  if (handle_ != nullptr) CloseHandle(static_cast<HANDLE>(handle_));
}

bool Win32OutputFile::write_all(const uint8_t* data, size_t n) {
  while (n > 0) {
    DWORD want = static_cast<DWORD>(std::min(n, kMaxTransfer));
    DWORD w = 0;
    if (!WriteFile(static_cast<HANDLE>(handle_), data, want, &w, nullptr) || w == 0) return false;
    data += w;
    n -= w;
  }
  return true;
}

bool Win32OutputFile::release() {
  interrupt::Hold hold;
  bool ok = handle_ == nullptr || CloseHandle(static_cast<HANDLE>(handle_));
  handle_ = nullptr;
  // As on POSIX: only a complete file stops being the interrupt's.
  if (ok && !failed()) interrupt::forget();
  return ok;
}

}  // namespace wmd
