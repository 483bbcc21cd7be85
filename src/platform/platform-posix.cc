/*
 * Answers the tool's platform calls with POSIX ones, handing names to the system as the bytes they
 * are. Opening archives and looking at directories happen here; creating, removing and committing
 * output go through the watched helpers, instantiated with PosixFiles. The console, message writer
 * and copier are members, so the references handed out hold only while the platform lives.
 */
#include <dirent.h>
#include <errno.h>
#include <fcntl.h>
#include <limits.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/block_copy.h"
#include "platform/console-posix.h"
#include "platform/direct_copy-posix.h"
#include "platform/files-posix.h"
#include "platform/locale_environment-posix.h"
#include "text/locale_names.h"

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
    // Asked of the descriptor, not the path, so the answer concerns the very file opened even if
    // the path is replaced meanwhile.
    struct stat st;
    // A directory opens for reading here, but it holds no archive.
    if (fstat(fd, &st) != 0 || S_ISDIR(st.st_mode)) {
      // No object owns fd yet, so this exit must close it.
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

  bool is_directory(const std::string& path) override {
    struct stat st;
    // stat follows symbolic links, so a link to a directory counts as one.
    return stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
  }

  std::vector<std::string> directory_names(const std::string& dir) override {
    std::vector<std::string> names;
    // opendir fails on an empty name, so "" is turned into "." for the current directory.
    DIR* d = opendir(dir.empty() ? "." : dir.c_str());
    if (d == nullptr) return names;
    while (const struct dirent* e = readdir(d)) {
      // Copied because a later readdir may overwrite the entry. Names are returned in the order
      // readdir gives them, unsorted.
      const std::string name = e->d_name;
      if (name != "." && name != "..") names.push_back(name);
    }
    closedir(d);
    return names;
  }

  std::unique_ptr<OutputFile> create_temporary(const std::string& target,
                                               std::string* name) override {
    // The process id goes in as a number, and the lambda returns each candidate unchanged because
    // names need no conversion here.
    return create_watched_temporary<PosixFiles>(
        target, path_rules(), static_cast<unsigned long>(getpid()),
        [](const std::string& candidate) { return candidate; }, name);
  }

  bool commit_temporary(std::unique_ptr<OutputFile> out, const std::string& temporary,
                        const std::string& target) override {
    return commit_watched<PosixFiles>(std::move(out), temporary, target);
  }

  void report(const std::vector<MessagePiece>& line, bool standard_output) override {
    messages_.report(line, standard_output);
  }

 private:
  PosixConsole console_;
  PosixMessages messages_;
#ifdef WMDSPLIT_BLOCK_LOOP_ONLY
  BlockCopy copy_;
#else
  DirectCopy copy_;
#endif
};

}  // namespace

std::unique_ptr<Platform> make_platform() { return std::make_unique<PosixPlatform>(); }

}  // namespace wmd
