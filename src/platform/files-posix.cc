/*
 * Serves the archive's reads and the output protocol's steps through POSIX descriptors. Both
 * transfer loops carry on after short counts and signals, so a read that comes back short means
 * the end or an error, and a write reports either all its bytes or failure. The archive is
 * recognised by device and inode, not by name.
 */
#include "platform/files-posix.h"

#include <errno.h>
#include <fcntl.h>
#include <stdio.h>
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
  // Inode numbers repeat across file systems, so both must match; stat follows links, so a symlink
  // or hard link to the archive matches too.
  return st.st_dev == dev_ && st.st_ino == ino_;
}

uint64_t PosixArchiveFile::size() {
  struct stat st;
  if (fstat(fd_, &st) != 0 || st.st_size < 0) return ArchiveFile::size();
  return static_cast<uint64_t>(st.st_size);
}

PosixFiles::Handle PosixFiles::create(const Name& name) {
  const int fd = open(name.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
  return fd < 0 ? kClosed : fd;
}

PosixFiles::Handle PosixFiles::create_new(const Name& name, bool* taken) {
  const int fd = open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
  // Written only on failure: *taken keeps the caller's value when a descriptor is returned.
  if (fd < 0) *taken = errno == EEXIST;
  return fd < 0 ? kClosed : fd;
}

bool PosixFiles::rename(const Name& from, const Name& to) {
  return ::rename(from.c_str(), to.c_str()) == 0;
}

bool PosixFiles::write(Handle fd, const uint8_t* data, size_t n) {
  while (n > 0) {
    ssize_t w = ::write(fd, data, n);
    if (w < 0 && errno == EINTR) continue;
    // A count of 0 would leave n unchanged and repeat for ever, so it fails too.
    if (w <= 0) return false;
    data += w;
    n -= static_cast<size_t>(w);
  }
  return true;
}

bool PosixFiles::close(Handle fd) { return ::close(fd) == 0; }

void PosixFiles::remove(const Name& name) { unlink(name.c_str()); }

// unlink() takes a file that is still open: the name is all the interrupt needs.
bool PosixFiles::watch(const Name& name, Handle) { return interrupt::watch(name); }

}  // namespace wmd
