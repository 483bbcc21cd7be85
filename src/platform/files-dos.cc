#include "platform/files-dos.h"

#include <cstring>

#include "platform/dos/runtime.h"
#include "platform/int21-dos.h"
#include "platform/interrupt-dos.h"
#include "platform/interrupt.h"

namespace wmd {

namespace {

// The most one call of 3Fh or 40h moves.
constexpr size_t kMaxTransfer = 0xFE00;
// Gathers the WAVE header and small entries into one write; a block of
// the data copy goes out directly.
constexpr size_t kOutputBuffer = 4096;
// As much of the start of a file as the guard compares.
constexpr uint16_t kComparedBytes = 128;

}  // namespace

DosArchiveFile::DosArchiveFile(int handle, const char (&canonical)[128]) : handle_(handle) {
  std::memcpy(canonical_, canonical, sizeof canonical_);
  date_and_time_ = dos::date_and_time(handle_);
  size_ = dos::size_of(handle_);
  // The size was found at the end of the file.
  if (size_ >= 0)
    position_ = static_cast<uint32_t>(size_);
  else
    dos::seek(handle_, 0);
}

DosArchiveFile::~DosArchiveFile() { dos::close(handle_); }

size_t DosArchiveFile::read_at(uint64_t offset, uint8_t* buf, size_t n) {
  // No DOS file reaches 4 GiB: beyond that lies nothing to read.
  if (offset > 0xFFFFFFFFu) return 0;
  if (!seek_to(static_cast<uint32_t>(offset))) return 0;
  size_t got = 0;
  while (got < n) {
    const size_t want = n - got < kMaxTransfer ? n - got : kMaxTransfer;
    const int r = dos::read(handle_, buf + got, static_cast<uint16_t>(want));
    if (r <= 0) break;  // the end of the file, or a read that fails
    got += static_cast<size_t>(r);
    position_ += static_cast<uint32_t>(r);
    if (static_cast<size_t>(r) < want) break;
  }
  return got;
}

bool DosArchiveFile::seek_to(uint32_t at) {
  if (at == position_) return true;
  if (!dos::seek(handle_, at)) return false;
  position_ = at;
  return true;
}

uint16_t DosArchiveFile::read_far(uint64_t offset, uint16_t seg, uint16_t off, uint16_t n) {
  if (offset > 0xFFFFFFFFu || !seek_to(static_cast<uint32_t>(offset))) return 0;
  const int r = dos::read_far(handle_, seg, off, n);
  if (r <= 0) return 0;  // the end of the file, or a read that fails
  position_ += static_cast<uint32_t>(r);
  return static_cast<uint16_t>(r);
}

bool DosArchiveFile::is_same_file(const std::string& path) const {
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

DosOutputFile::DosOutputFile(int handle) : BufferedOutput(kOutputBuffer), handle_(handle) {}

DosOutputFile::~DosOutputFile() {
  if (handle_ >= 0) dos::close(handle_);
}

bool DosOutputFile::write_all(const uint8_t* data, size_t n) {
  while (n > 0) {
    const size_t want = n < kMaxTransfer ? n : kMaxTransfer;
    // A write that moves fewer bytes than asked means a full disk.
    if (dos::write(handle_, data, static_cast<uint16_t>(want)) != static_cast<int>(want))
      return false;
    data += want;
    n -= want;
  }
  return true;
}

uint16_t DosOutputFile::move_held_bytes(uint16_t seg, uint16_t off, uint16_t max) {
  const std::vector<uint8_t>& bytes = held();
  if (bytes.size() > max) {
    flush();
    return 0;
  }
  const auto n = static_cast<uint16_t>(bytes.size());
  dos::copy_to_far(seg, off, bytes.data(), n);
  drop_held();
  return n;
}

bool DosOutputFile::write_far(uint16_t seg, uint16_t off, uint16_t n) {
  if (failed()) return false;
  // A write that moves fewer bytes than asked means a full disk.
  if (dos::write_far(handle_, seg, off, n) != static_cast<int>(n)) mark_failed();
  return !failed();
}

bool DosOutputFile::release() {
  interrupt::Hold hold;
  const bool ok = handle_ < 0 || dos::close(handle_);
  handle_ = -1;
  interrupt::watch_handle(-1);
  // Only a complete file stops being the interrupt's to remove; one that
  // failed stays so until the run has removed it.
  if (ok && !failed()) interrupt::forget();
  return ok;
}

}  // namespace wmd
