#define WIN32_LEAN_AND_MEAN
#include <direct.h>
#include <windows.h>
// After windows.h, which it needs.
#include <shellapi.h>

#include "platform/block_copy.h"
#include "platform/console-win32.h"
#include "platform/files-win32.h"
#include "platform/long_paths-win32.h"
#include "platform/names-win32.h"

namespace wmd {

namespace {

class Win32Platform : public Platform {
 public:
  Win32Platform() : console_(names_) {}

  Console& console() override { return console_; }

  // The argument as Windows holds it, in UTF-16: main's argv has it in the
  // ANSI code page, which loses every character that page lacks.
  std::optional<std::string> first_argument(int, char**) override {
    int count = 0;
    LPWSTR* args = CommandLineToArgvW(GetCommandLineW(), &count);
    if (args == nullptr) return std::nullopt;
    std::optional<std::string> first;
    if (count >= 2) first = names_.to_run(args[1]);
    LocalFree(args);
    return first;
  }

  // A backslash separates as well as '/', and a letter and a colon name a
  // drive.
  PathRules path_rules() const override { return {true, true}; }

  // 32,767 UTF-16 units, each at most three bytes of the run's; the file
  // functions refuse what is longer in characters.
  size_t path_max() const override { return 3 * 32767; }

  bool slash_help() const override { return true; }

  bool japanese_user() const override {
    return PRIMARYLANGID(GetUserDefaultUILanguage()) == LANG_JAPANESE;
  }

  std::unique_ptr<ArchiveFile> open_archive(const std::string& path) override {
    return Win32ArchiveFile::open(paths_.system_form(names_.to_wide(path)), names_, paths_);
  }

  std::unique_ptr<OutputFile> create_output(const std::string& name) override {
    return create_watched<Win32Files>(paths_.system_form(names_.to_wide(name)));
  }

  void remove_file(const std::string& name) override {
    remove_watched<Win32Files>(paths_.system_form(names_.to_wide(name)));
  }

  void change_directory(const std::string& dir) override {
    const std::wstring wide = names_.to_wide(dir);
    if (_wchdir(wide.c_str()) == 0) return;
    // Windows refuses a current directory beyond MAX_PATH; the platform
    // keeps such a one itself. Otherwise not examined: the output then goes
    // to whatever directory is current.
    static_cast<void>(paths_.keep_directory(wide));
  }

  void select_drive(unsigned char letter) override {
    // Drive 1 is A; a number, so no code page is involved.
    if (_chdrive(letter - 'A' + 1) != 0) {
      // Not examined, like the change of directory.
    }
  }

  RangeCopy& range_copy() override { return copy_; }

 private:
  Win32Names names_;  // before console_, which reads typed lines through it
  LongPaths paths_;
  Win32Console console_;
  BlockCopy copy_;
};

}  // namespace

std::unique_ptr<Platform> make_platform() { return std::make_unique<Win32Platform>(); }

}  // namespace wmd
