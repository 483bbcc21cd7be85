#include "platform/kernel_copy-posix.h"

#include <errno.h>
#include <sys/types.h>
#include <unistd.h>

#include <algorithm>

namespace wmd {

#ifdef WMDSPLIT_HAVE_COPY_FILE_RANGE
namespace {
// One call's worth: well below the kernel's cap on a single transfer.
constexpr uint64_t kMaxChunk = uint64_t{1} << 30;
}  // namespace

uint64_t kernel_copy(int from_fd, uint64_t start, uint64_t length, int to_fd) {
  off_t from = static_cast<off_t>(start);
  uint64_t done = 0;
  while (done < length) {
    size_t want = static_cast<size_t>(std::min(length - done, kMaxChunk));
    ssize_t n = copy_file_range(from_fd, &from, to_fd, nullptr, want, 0);
    if (n < 0 && errno == EINTR) continue;
    // 0 is the archive's end; any error leaves the rest to the block loop,
    // which then meets a real read or write failure the ordinary way.
    if (n <= 0) break;
    done += static_cast<uint64_t>(n);
  }
  return done;
}
#else
// No copy_file_range here (macOS, some BSDs): nothing moves in the kernel,
// and the caller's page-aligned buffer carries every byte.
uint64_t kernel_copy(int, uint64_t, uint64_t, int) { return 0; }
#endif

}  // namespace wmd
