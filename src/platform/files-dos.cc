#include "platform/files-dos.h"

#include <cstring>

#include "platform/int21-dos.h"
#include "platform/interrupt-dos.h"
#include "platform/interrupt.h"

namespace wmd {

namespace {

// The most one call of 3Fh or 40h moves.
constexpr size_t kMaxTransfer = 0xFE00;
// As much of the start of a file as the guard compares.
constexpr uint16_t kComparedBytes = 128;

}  // namespace

DosArchiveFile::DosArchiveFile(int handle, const char (&canonical)[128]) : handle_(handle) {
  std::memcpy(canonical_, canonical, sizeof canonical_);
  date_and_time_ = dos::date_and_time(handle_);
  size_ = dos::size_of(handle_);
}

DosArchiveFile::~DosArchiveFile() { dos::close(handle_); }

size_t DosArchiveFile::read_at(uint64_t offset, uint8_t* buf, size_t n) {
  // No DOS file reaches 4 GiB: beyond that lies nothing to read.
  if (offset > 0xFFFFFFFFu) return 0;
  // Always a seek: the DOS copy reads through the handle as well.
  if (!dos::seek(handle_, static_cast<uint32_t>(offset))) return 0;
  size_t got = 0;
  while (got < n) {
    const size_t want = n - got < kMaxTransfer ? n - got : kMaxTransfer;
    const int r = dos::read(handle_, buf + got, static_cast<uint16_t>(want));
    if (r <= 0) break;  // the end of the file, or a read that fails
    got += static_cast<size_t>(r);
    if (static_cast<size_t>(r) < want) break;
  }
  return got;
}

bool DosArchiveFile::is_same_file(const std::string& path) const {
  // Where no file has the name, it is neither the archive nor another name
  // for it: one call, where the names and the contents take several.
  if (dos::is_absent(path.c_str())) return false;
  char name[128];
  if (dos::true_name(path.c_str(), name) && std::strcmp(name, canonical_) == 0) return true;
  return has_contents_of(path.c_str());
}

bool DosArchiveFile::has_contents_of(const char* path) const {
  if (size_ < 0 || date_and_time_ < 0) return false;
  const int other = dos::open_read(path);
  if (other < 0) return false;  // nothing there to lose
  uint8_t theirs[kComparedBytes];
  uint8_t ours[kComparedBytes];
  bool same = dos::date_and_time(other) == date_and_time_ && dos::size_of(other) == size_ &&
              dos::seek(other, 0);
  if (same) {
    const int got = dos::read(other, theirs, kComparedBytes);
    // Reading moves the handle, not what the archive is.
    auto& self = const_cast<DosArchiveFile&>(*this);
    same = got >= 0 && self.read_at(0, ours, kComparedBytes) == static_cast<size_t>(got) &&
           std::memcmp(theirs, ours, static_cast<size_t>(got)) == 0;
  }
  dos::close(other);
  return same;
}

uint64_t DosArchiveFile::size() { return size_ < 0 ? 0 : static_cast<uint64_t>(size_); }

DosFiles::Handle DosFiles::create(const Name& name) {
  const int handle = dos::create(name.c_str());
  return handle < 0 ? kClosed : handle;
}

bool DosFiles::write(Handle handle, const uint8_t* data, size_t n) {
  while (n > 0) {
    const size_t want = n < kMaxTransfer ? n : kMaxTransfer;
    // A write that moves fewer bytes than asked means a full disk.
    if (dos::write(handle, data, static_cast<uint16_t>(want)) != static_cast<int>(want))
      return false;
    data += want;
    n -= want;
  }
  return true;
}

bool DosFiles::close(Handle handle) { return dos::close(handle); }

void DosFiles::remove(const Name& name) { dos::remove(name.c_str()); }

bool DosFiles::watch(const Name& name, Handle handle) {
  if (!interrupt::watch(name)) return false;
  interrupt::watch_handle(handle);
  return true;
}

void DosFiles::closed() { interrupt::watch_handle(-1); }

}  // namespace wmd
