// Moving file data through one buffer whose place in memory is chosen for
// the copy at hand.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>

namespace wmd {

// The kernel copies from page cache to page cache fastest when the source
// and destination stand at the same offset within their pages: then a
// kernel copy is cp's copy. Otherwise each page is split across two, and
// going through memory placed to suit both system calls is faster.
class PageCopy {
 public:
  PageCopy();
  // True when offset from in the source and to in the destination lie at
  // the same place within a page.
  bool congruent(uint64_t from, uint64_t to) const;
  // Copies up to length bytes from offset start of from_fd to to_fd, which
  // stands at to_pos, with pread and write; returns how many bytes reached
  // to_fd. Stops short at the end of from_fd's data or at an error; the
  // caller moves the rest its own way.
  uint64_t copy(int from_fd, uint64_t start, uint64_t length, int to_fd, uint64_t to_pos);

 private:
  uint8_t* place(uint64_t start, uint64_t to_pos);

  size_t page_;
  std::unique_ptr<uint8_t[]> memory_;  // allocated on first use
  uint8_t* aligned_ = nullptr;         // first page boundary in memory_
};

}  // namespace wmd
