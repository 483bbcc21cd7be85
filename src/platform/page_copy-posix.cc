#include "platform/page_copy-posix.h"

#include <errno.h>
#include <unistd.h>

#include <algorithm>

namespace wmd {

namespace {
// Large enough that system calls are rare, small enough to stay in cache.
constexpr size_t kWindow = 1024 * 1024;
// The CPU's string copy slows down badly when the destination lies just
// above the source within a page; keep every copy at least this far off.
constexpr size_t kShortDistance = 64;

bool is_short(size_t distance, size_t page) {
  return distance != 0 && (distance < kShortDistance || distance > page - kShortDistance);
}
}  // namespace

PageCopy::PageCopy() {
  long page = sysconf(_SC_PAGESIZE);
  page_ = page > 0 ? static_cast<size_t>(page) : 4096;
}

bool PageCopy::congruent(uint64_t from, uint64_t to) const {
  return from % page_ == to % page_;
}

uint8_t* PageCopy::place(uint64_t start, uint64_t to_pos) {
  if (!memory_) {
    // Room for the window at any offset within a page, plus the alignment.
    memory_.reset(new uint8_t[kWindow + 2 * page_]);
    uintptr_t at = reinterpret_cast<uintptr_t>(memory_.get());
    aligned_ = memory_.get() + (page_ - at % page_) % page_;
  }
  // At the destination's offset the write is a page-for-page copy; only
  // the read then crosses pages, unless that distance is a short one.
  size_t offset = static_cast<size_t>(to_pos % page_);
  size_t read_distance = (offset + page_ - static_cast<size_t>(start % page_)) % page_;
  if (is_short(read_distance, page_)) offset = (offset + page_ / 2) % page_;
  return aligned_ + offset;
}

uint64_t PageCopy::copy(int from_fd, uint64_t start, uint64_t length, int to_fd,
                        uint64_t to_pos) {
  if (length == 0) return 0;
  uint8_t* buf = place(start, to_pos);
  uint64_t done = 0;
  while (done < length) {
    size_t want = static_cast<size_t>(std::min<uint64_t>(kWindow, length - done));
    ssize_t got = pread(from_fd, buf, want, static_cast<off_t>(start + done));
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) break;
    size_t n = static_cast<size_t>(got);
    for (size_t put = 0; put < n;) {
      ssize_t w = write(to_fd, buf + put, n - put);
      if (w < 0 && errno == EINTR) continue;
      if (w <= 0) return done + put;
      put += static_cast<size_t>(w);
    }
    done += n;
    // A short read need not be the end: the next pread tells.
  }
  return done;
}

}  // namespace wmd
