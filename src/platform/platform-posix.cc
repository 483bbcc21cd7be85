#include <fcntl.h>
#include <limits.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/block_copy.h"
#include "platform/console-posix.h"
#include "platform/direct_copy-posix.h"
#include "platform/files-posix.h"
#include "platform/locale_names.h"

namespace wmd {

namespace {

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

  std::unique_ptr<OutputFile> create_output(const std::string& name) override {
    return create_watched<PosixFiles>(name);
  }

  void remove_file(const std::string& name) override { remove_watched<PosixFiles>(name); }

  void change_directory(const std::string& dir) override {
    if (chdir(dir.c_str()) != 0) {
      // Not examined: the output then goes to whatever directory is current.
    }
  }

  void select_drive(unsigned char) override {}

  RangeCopy& range_copy() override { return copy_; }

 private:
  PosixConsole console_;
#ifdef WMDSPLIT_BLOCK_LOOP_ONLY
  BlockCopy copy_;
#else
  DirectCopy copy_;
#endif
};

}  // namespace

std::unique_ptr<Platform> make_platform() { return std::make_unique<PosixPlatform>(); }

}  // namespace wmd
