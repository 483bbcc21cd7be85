#include "platform/files-dos.h"

#include <cstring>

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

}  // namespace

DosArchiveFile::DosArchiveFile(int handle, const char (&canonical)[128]) : handle_(handle) {
  std::memcpy(canonical_, canonical, sizeof canonical_);
}

DosArchiveFile::~DosArchiveFile() { dos::close(handle_); }

size_t DosArchiveFile::read_at(uint64_t offset, uint8_t* buf, size_t n) {
  // No DOS file reaches 4 GiB: beyond that lies nothing to read.
  if (offset > 0xFFFFFFFFu) return 0;
  const uint32_t at = static_cast<uint32_t>(offset);
  if (at != position_) {
    if (!dos::seek(handle_, at)) return 0;
    position_ = at;
  }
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

bool DosArchiveFile::is_same_file(const std::string& path) const {
  char name[128];
  return dos::true_name(path.c_str(), name) && std::strcmp(name, canonical_) == 0;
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
