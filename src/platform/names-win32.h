// File names between the run, which works on bytes on every platform, and
// Windows, which names files in UTF-16.
//
// A text handed to the run (the argument, or a line typed in a console
// window) becomes its code page 932 bytes when 932 writes every character
// of it exactly, so that every rule that counts bytes or looks for 0x5C
// gives what it gives on a Japanese system, whatever the system's own
// language; otherwise it becomes its UTF-8 bytes.
//
// Every path and name the run hands back is such a text, a part of it cut
// at a separator or a byte count (the directory step, a base name), or that
// part followed by ASCII digits and an extension. So it is read back the way
// its text was handed over: as UTF-8 when the last text handed over was
// UTF-8 and the bytes are UTF-8, else as 932 when they are valid 932, else
// as UTF-8 when they are (redirected input, which stays bytes). Half a
// character left by a cut is dropped first: Windows cannot store it.
#pragma once

#include <string>
#include <string_view>

namespace wmd {

class Win32Names {
 public:
  // The run's bytes for text; remembers which encoding they are in.
  std::string to_run(std::wstring_view text);
  // The UTF-16 name for bytes the run hands back.
  std::wstring to_wide(std::string_view bytes) const;

 private:
  bool last_was_utf8_ = false;
};

}  // namespace wmd
