#include "platform/console-win32.h"

#define WIN32_LEAN_AND_MEAN
#include <fcntl.h>
#include <io.h>
#include <stdio.h>
#include <stdlib.h>
#include <windows.h>

#include <string>

#include "platform/console_pause.h"
#include "text/line_ends.h"
#include "text/messages.h"

namespace wmd {

namespace {

// The standard handle when it is a console window: only a console answers
// GetConsoleMode.
HANDLE console_window(DWORD which) {
  HANDLE h = GetStdHandle(which);
  DWORD mode;
  if (h == INVALID_HANDLE_VALUE || h == nullptr || !GetConsoleMode(h, &mode)) return nullptr;
  return h;
}

}  // namespace

Win32Console::Win32Console(Win32Names& names)
    : names_(names),
      window_(console_window(STD_OUTPUT_HANDLE)),
      typing_(console_window(STD_INPUT_HANDLE)) {
  // Text mode is what turns "\n" into CR LF on the way into pipes and files.
  const int fd = _fileno(stdout);
  if (fd >= 0) _setmode(fd, _O_TEXT);
}

void Win32Console::clear_screen() {
  // Only a window has a screen; redirected, the command interpreter's cls
  // would put a form feed among the tool's own bytes.
  if (window_ == nullptr) return;
  if (system("cls") != 0) {
    // Not examined: without a command interpreter the screen stays as it is.
  }
}

void Win32Console::write(std::string_view text) {
  if (!text.empty()) last_ = text.back();
  if (window_ != nullptr)
    write_to_window(text);
  else
    fwrite(text.data(), 1, text.size(), stdout);
}

void Win32Console::write_to_window(std::string_view text) {
  // Every "\n" as CR LF, as the text stream would have written it.
  const std::string bytes = wmd::text::with_crlf(text);
  if (bytes.empty()) return;
  const int n = static_cast<int>(bytes.size());
  const int wide = MultiByteToWideChar(wmd::text::kCodePage, 0, bytes.data(), n, nullptr, 0);
  if (wide <= 0) return;
  std::wstring utf16(static_cast<size_t>(wide), L'\0');
  MultiByteToWideChar(wmd::text::kCodePage, 0, bytes.data(), n, utf16.data(), wide);
  const wchar_t* p = utf16.data();
  DWORD left = static_cast<DWORD>(wide);
  while (left > 0) {
    DWORD done = 0;
    if (!WriteConsoleW(static_cast<HANDLE>(window_), p, left, &done, nullptr) || done == 0) return;
    p += done;
    left -= done;
  }
}

// Reads up to the end of the next line, as the text stream did: CR LF comes
// as "\n" and Ctrl+Z ends the input. False once nothing more comes.
bool Win32Console::read_typed_line() {
  std::wstring line;
  wchar_t chunk[256];
  while (!typing_ended_ && (line.empty() || line.back() != L'\n')) {
    DWORD got = 0;
    if (!ReadConsoleW(static_cast<HANDLE>(typing_), chunk, 256, &got, nullptr) || got == 0) {
      typing_ended_ = true;
      break;
    }
    line.append(chunk, got);
    if (const size_t z = line.find(L'\x1a'); z != std::wstring::npos) {
      line.resize(z);
      typing_ended_ = true;
    }
  }
  if (line.size() >= 2 && line.compare(line.size() - 2, 2, L"\r\n") == 0)
    line.replace(line.size() - 2, 2, L"\n");
  typed_ = names_.to_run(line);
  typed_at_ = 0;
  return !typed_.empty();
}

int Win32Console::read_byte() {
  // A prompt still sitting in the buffer must be seen before we wait.
  fflush(stdout);
  if (typing_ == nullptr) {
    int c = getchar();
    return c == EOF ? -1 : c;
  }
  if (typed_at_ == typed_.size() && !read_typed_line()) return -1;
  return static_cast<unsigned char>(typed_[typed_at_++]);
}

void Win32Console::unread_byte(int byte) {
  if (byte < 0) return;
  if (typing_ == nullptr)
    ungetc(byte, stdin);
  else if (typed_at_ > 0)
    --typed_at_;
}

void Win32Console::flush() { fflush(stdout); }

void Win32Console::end_run() {
  flush();
  if (window_ == nullptr) return;
  // The next line, the system's own or the shell's prompt, starts afresh.
  if (last_ != '\n') write_to_window("\n");
  DWORD processes[2];
  ConsoleOwners owners;
  owners.output_on_window = true;
  owners.input_on_window = typing_ != nullptr;
  owners.processes = GetConsoleProcessList(processes, 2);
  // Windows shows its own "Press any key" line, in the system's language.
  if (pause_before_exit(owners) && system("pause") != 0) {
    // Not examined: without a command interpreter the window simply closes.
  }
}

}  // namespace wmd
