// Words typed at the prompts.
#pragma once

#include <cstddef>
#include <string>

#include "platform/platform.h"

namespace wmd {

// Reads one word as the prompts always have: white space (empty lines too)
// is skipped, then at most width bytes up to the next white space are taken.
// The rest of the input, the rest of a longer word included, stays for the
// next read. Empty when the input ends before a word. The word lands in a
// text buffer, so a NUL byte typed inside it ends the text there (the bytes
// after it are still consumed): no name or path can carry a NUL on to the
// file system, which would cut it short there.
std::string read_word(Console& con, size_t width);

}  // namespace wmd
