#pragma once

#include <string>

#include "platform/names-win32.h"
#include "platform/platform.h"

namespace wmd {

// Standard output as the text stream the tool has always written to: into a
// pipe or a file every "\n" goes out as CR LF and the Shift JIS bytes pass
// unchanged. In a console window each text is turned into UTF-16 first, so
// that it reads correctly whatever code page the console is set to.
// Typed in a console window, input is read as characters, a line at a time,
// and handed to the run as the bytes names gives it; redirected, it is read
// as the bytes it is.
class Win32Console : public Console {
 public:
  explicit Win32Console(Win32Names& names);
  void clear_screen() override;
  void write(std::string_view text) override;
  int read_byte() override;
  void unread_byte(int byte) override;
  void flush() override;
  void end_run() override;

 private:
  void write_to_window(std::string_view text);
  bool read_typed_line();

  Win32Names& names_;
  void* window_;        // the console's output handle, or null when redirected
  void* typing_;        // the console's input handle, or null when redirected
  std::string typed_;   // the bytes of the line typed last
  size_t typed_at_ = 0;  // the next of them to read
  bool typing_ended_ = false;
  char last_ = '\n';  // the last byte of the texts written so far
};

}  // namespace wmd
