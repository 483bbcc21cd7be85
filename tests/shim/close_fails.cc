// Preloaded into the tool by the end-to-end suite: close() of the file whose
// name ends in $WMDSPLIT_CLOSE_FAILS still closes it, but reports EIO, as a
// network or full disk does when written data is lost at the last moment.

#include <errno.h>
#include <limits.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace {

bool names_victim(int fd) {
  const char* victim = getenv("WMDSPLIT_CLOSE_FAILS");
  if (victim == nullptr || *victim == '\0') return false;
  char link[64], target[PATH_MAX];
  snprintf(link, sizeof link, "/proc/self/fd/%d", fd);
  ssize_t n = readlink(link, target, sizeof target - 1);
  if (n <= 0) return false;
  target[n] = '\0';
  const size_t len = strlen(victim), have = static_cast<size_t>(n);
  return have >= len && strcmp(target + have - len, victim) == 0 &&
         (have == len || target[have - len - 1] == '/');
}

}  // namespace

extern "C" int close(int fd) {
  const bool fail = names_victim(fd);
  const long r = syscall(SYS_close, fd);
  if (fail && r == 0) {
    errno = EIO;
    return -1;
  }
  return static_cast<int>(r);
}
