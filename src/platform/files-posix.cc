#include "platform/files-posix.h"

#include <errno.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/interrupt.h"

namespace wmd {

PosixArchiveFile::PosixArchiveFile(int fd, dev_t dev, ino_t ino)
    : fd_(fd), dev_(dev), ino_(ino) {}

PosixArchiveFile::~PosixArchiveFile() { ::close(fd_); }

size_t PosixArchiveFile::read_at(uint64_t offset, uint8_t* buf, size_t n) {
  size_t got = 0;
  while (got < n) {
    ssize_t r = pread(fd_, buf + got, n - got, static_cast<off_t>(offset + got));
    if (r < 0 && errno == EINTR) continue;
    if (r <= 0) break;  // the end of the file, or a read that fails
    got += static_cast<size_t>(r);
  }
  return got;
}

bool PosixArchiveFile::is_same_file(const std::string& path) const {
  struct stat st;
  if (stat(path.c_str(), &st) != 0) return false;
  return st.st_dev == dev_ && st.st_ino == ino_;
}

uint64_t PosixArchiveFile::size() {
  struct stat st;
  if (fstat(fd_, &st) != 0 || st.st_size < 0) return ArchiveFile::size();
  return static_cast<uint64_t>(st.st_size);
}

PosixOutputFile::PosixOutputFile(int fd) : fd_(fd) {}

PosixOutputFile::~PosixOutputFile() {
  if (fd_ >= 0) ::close(fd_);
}

bool PosixOutputFile::write_all(const uint8_t* data, size_t n) {
  while (n > 0) {
    ssize_t w = ::write(fd_, data, n);
    if (w < 0 && errno == EINTR) continue;
    if (w <= 0) return false;
    data += w;
    n -= static_cast<size_t>(w);
  }
  return true;
}

bool PosixOutputFile::release() {
  interrupt::Hold hold;
  bool ok = fd_ < 0 || ::close(fd_) == 0;
  fd_ = -1;
  // Only a complete file stops being the interrupt's to remove; one that
  // failed stays so until the run has removed it.
  if (ok && !failed()) interrupt::forget();
  return ok;
}

}  // namespace wmd
