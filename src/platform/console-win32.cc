#include "platform/console-win32.h"

#define WIN32_LEAN_AND_MEAN
#include <fcntl.h>
#include <io.h>
#include <stdio.h>
#include <stdlib.h>
#include <windows.h>

#include <string>

namespace wmd {

namespace {

constexpr UINT kShiftJis = 932;

// The output handle when it is a console window: only a console answers
// GetConsoleMode.
HANDLE console_window() {
  HANDLE h = GetStdHandle(STD_OUTPUT_HANDLE);
  DWORD mode;
  if (h == INVALID_HANDLE_VALUE || h == nullptr || !GetConsoleMode(h, &mode)) return nullptr;
  return h;
}

// Every "\n" becomes CR LF, as the text stream would have written it.
std::string with_crlf(std::string_view text) {
  std::string s;
  s.reserve(text.size() + 8);
  for (char c : text) {
    if (c == '\n') s += '\r';
    s += c;
  }
  return s;
}

}  // namespace

Win32Console::Win32Console() : window_(console_window()) {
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
  if (window_ != nullptr)
    write_to_window(text);
  else
    fwrite(text.data(), 1, text.size(), stdout);
}

void Win32Console::write_to_window(std::string_view text) {
  const std::string bytes = with_crlf(text);
  if (bytes.empty()) return;
  const int n = static_cast<int>(bytes.size());
  const int wide = MultiByteToWideChar(kShiftJis, 0, bytes.data(), n, nullptr, 0);
  if (wide <= 0) return;
  std::wstring utf16(static_cast<size_t>(wide), L'\0');
  MultiByteToWideChar(kShiftJis, 0, bytes.data(), n, utf16.data(), wide);
  const wchar_t* p = utf16.data();
  DWORD left = static_cast<DWORD>(wide);
  while (left > 0) {
    DWORD done = 0;
    if (!WriteConsoleW(static_cast<HANDLE>(window_), p, left, &done, nullptr) || done == 0) return;
    p += done;
    left -= done;
  }
}

int Win32Console::read_byte() {
  // A prompt still sitting in the buffer must be seen before we wait.
  fflush(stdout);
  int c = getchar();
  return c == EOF ? -1 : c;
}

void Win32Console::unread_byte(int byte) {
  if (byte >= 0) ungetc(byte, stdin);
}

void Win32Console::flush() { fflush(stdout); }

}  // namespace wmd
