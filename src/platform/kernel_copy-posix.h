// Moving file data inside the kernel, without passing it through our memory.
#pragma once

#include <cstdint>

namespace wmd {

// Copies up to length bytes from offset start of from_fd to the current
// position of to_fd, advancing that position, and returns how many bytes
// were moved. It stops short at the end of from_fd's data, or where the
// kernel refuses the copy (another file system, a device, an old kernel) or
// reports an error; the caller moves the rest its own way. Built without
// copy_file_range, it moves nothing.
uint64_t kernel_copy(int from_fd, uint64_t start, uint64_t length, int to_fd);

}  // namespace wmd
