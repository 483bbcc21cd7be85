#include <fcntl.h>
#include <limits.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/console-posix.h"
#include "platform/files-posix.h"
#include "platform/interrupt.h"
#include "platform/kernel_copy-posix.h"
#include "platform/locale_names.h"
#include "platform/page_copy-posix.h"

namespace wmd {

namespace {

#ifndef WMDSPLIT_BLOCK_LOOP_ONLY
// Below this an entry leaves with its header in one write from the output's
// buffer, which is cheaper than a write for the header and one for the data.
constexpr uint32_t kDirectCopyMin = 64 * 1024;
#endif

class PosixPlatform : public Platform {
 public:
  Console& console() override { return console_; }

  // '/' separates; a backslash is an ordinary byte of a name, and there are
  // no drives.
  PathRules path_rules() const override { return {false, false}; }

  // PATH_MAX counts the terminating NUL.
  size_t path_max() const override { return PATH_MAX - 1; }

  bool japanese_user() const override {
    return is_japanese_locale(locale_of_category("LC_MESSAGES"));
  }

  std::unique_ptr<ArchiveFile> open_archive(const std::string& path) override {
    int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return nullptr;
    struct stat st;
    // A directory opens for reading here, but it holds no archive.
    if (fstat(fd, &st) != 0 || S_ISDIR(st.st_mode)) {
      close(fd);
      return nullptr;
    }
    return std::make_unique<PosixArchiveFile>(fd, st.st_dev, st.st_ino);
  }

  // From its creation on, the file is one an interrupt must remove.
  std::unique_ptr<OutputFile> create_output(const std::string& name) override {
    interrupt::Hold hold;
    int fd = open(name.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    if (fd < 0) return nullptr;
    if (!interrupt::watch(name)) {
      close(fd);
      unlink(name.c_str());
      return nullptr;
    }
    return std::make_unique<PosixOutputFile>(fd);
  }

  void remove_file(const std::string& name) override {
    interrupt::Hold hold;
    unlink(name.c_str());
    interrupt::forget();
  }

  void change_directory(const std::string& dir) override {
    if (chdir(dir.c_str()) != 0) {
      // Not examined: the output then goes to whatever directory is current.
    }
  }

  void select_drive(unsigned char) override {}

#ifndef WMDSPLIT_BLOCK_LOOP_ONLY
  // Large entries go from file to file inside the kernel, as cp does, or
  // through one well-placed buffer where the kernel's copy would split
  // pages or is refused; what neither moves (the 0xFF beyond the archive's
  // end, or the rest after an error) goes through the block loop.
  bool copy_data(ArchiveFile& archive, uint64_t start, uint32_t length,
                 OutputFile& out) override {
    auto* from = dynamic_cast<PosixArchiveFile*>(&archive);
    auto* to = dynamic_cast<PosixOutputFile*>(&out);
    if (from == nullptr || to == nullptr || length < kDirectCopyMin)
      return Platform::copy_data(archive, start, length, out);
    // The header still sits in the output's buffer and must land first.
    if (!to->flush()) return false;
    off_t pos = lseek(to->fd(), 0, SEEK_CUR);
    uint64_t moved = 0;
    if (pos >= 0) {
      const uint64_t at = static_cast<uint64_t>(pos);
      if (pages_.congruent(start, at)) moved = kernel_copy(from->fd(), start, length, to->fd());
      // Whatever the kernel refused (another file system, say) still goes
      // through the buffer; at the archive's end this reads nothing.
      moved += pages_.copy(from->fd(), start + moved, length - moved, to->fd(), at + moved);
    }
    return Platform::copy_data(archive, start + moved,
                               static_cast<uint32_t>(length - moved), out);
  }
#endif

 private:
  PosixConsole console_;
#ifndef WMDSPLIT_BLOCK_LOOP_ONLY
  PageCopy pages_;
#endif
};

}  // namespace

std::unique_ptr<Platform> make_platform() { return std::make_unique<PosixPlatform>(); }

}  // namespace wmd
