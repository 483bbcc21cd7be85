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
#include "text/messages.h"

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

  std::vector<std::string> arguments(int, char**) override {
    std::vector<std::string> all;
    int count = 0;
    LPWSTR* args = CommandLineToArgvW(GetCommandLineW(), &count);
    if (args == nullptr) return all;
    for (int i = 1; i < count; ++i) all.push_back(names_.to_run(args[i]));
    LocalFree(args);
    return all;
  }

  bool is_directory(const std::string& path) override {
    const DWORD a = GetFileAttributesW(paths_.system_form(names_.to_wide(path)).c_str());
    return a != INVALID_FILE_ATTRIBUTES && (a & FILE_ATTRIBUTE_DIRECTORY) != 0;
  }

  std::vector<std::string> directory_names(const std::string& dir) override {
    std::vector<std::string> names;
    std::wstring pattern = dir.empty() ? L"" : names_.to_wide(dir);
    if (!pattern.empty() && pattern.back() != L'\\' && pattern.back() != L'/') pattern += L'\\';
    pattern += L'*';
    WIN32_FIND_DATAW found;
    HANDLE h = FindFirstFileW(paths_.system_form(pattern).c_str(), &found);
    if (h == INVALID_HANDLE_VALUE) return names;
    do {
      const std::wstring name = found.cFileName;
      if (name != L"." && name != L"..") names.push_back(names_.to_run(name));
    } while (FindNextFileW(h, &found));
    FindClose(h);
    return names;
  }

  std::unique_ptr<OutputFile> create_temporary(const std::string& target,
                                               std::string* name) override {
    return create_watched_temporary<Win32Files>(
        target, path_rules(), GetCurrentProcessId(),
        [this](const std::string& candidate) { return paths_.system_form(names_.to_wide(candidate)); },
        name);
  }

  bool commit_temporary(std::unique_ptr<OutputFile> out, const std::string& temporary,
                        const std::string& target) override {
    return commit_watched<Win32Files>(std::move(out), paths_.system_form(names_.to_wide(temporary)),
                                      paths_.system_form(names_.to_wide(target)));
  }

  // Into a console window as UTF-16, so that it reads right whatever its
  // code page; redirected, as UTF-8, the usual form of a log.
  void report(const std::vector<MessagePiece>& line, bool standard_output) override {
    std::wstring wide;
    for (const MessagePiece& piece : line) {
      if (piece.is_name) {
        wide += names_.to_wide(piece.bytes);
      } else {
        const int n = static_cast<int>(piece.bytes.size());
        const int size = MultiByteToWideChar(wmd::text::kCodePage, 0, piece.bytes.data(), n, nullptr, 0);
        std::wstring part(static_cast<size_t>(size), L'\0');
        MultiByteToWideChar(wmd::text::kCodePage, 0, piece.bytes.data(), n, part.data(), size);
        wide += part;
      }
    }
    wide += L"\r\n";
    HANDLE err = GetStdHandle(standard_output ? STD_OUTPUT_HANDLE : STD_ERROR_HANDLE);
    DWORD mode = 0;
    DWORD done = 0;
    if (GetConsoleMode(err, &mode)) {
      WriteConsoleW(err, wide.data(), static_cast<DWORD>(wide.size()), &done, nullptr);
      return;
    }
    const int n = static_cast<int>(wide.size());
    const int size = WideCharToMultiByte(CP_UTF8, 0, wide.data(), n, nullptr, 0, nullptr, nullptr);
    std::string utf8(static_cast<size_t>(size), '\0');
    WideCharToMultiByte(CP_UTF8, 0, wide.data(), n, utf8.data(), size, nullptr, nullptr);
    WriteFile(err, utf8.data(), static_cast<DWORD>(utf8.size()), &done, nullptr);
  }

 private:
  Win32Names names_;  // before console_, which reads typed lines through it
  LongPaths paths_;
  Win32Console console_;
  BlockCopy copy_;
};

}  // namespace

std::unique_ptr<Platform> make_platform() { return std::make_unique<Win32Platform>(); }

}  // namespace wmd
