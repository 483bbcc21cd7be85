#pragma once

#include "platform/platform.h"

namespace wmd {

// Standard output as the text stream the tool has always written to: into a
// pipe or a file every "\n" goes out as CR LF and the Shift JIS bytes pass
// unchanged. In a console window each text is turned into UTF-16 first, so
// that it reads correctly whatever code page the console is set to.
class Win32Console : public Console {
 public:
  Win32Console();
  void clear_screen() override;
  void write(std::string_view text) override;
  int read_byte() override;
  void unread_byte(int byte) override;
  void flush() override;

 private:
  void write_to_window(std::string_view text);

  void* window_;  // the console's output handle, or null when redirected
};

}  // namespace wmd
