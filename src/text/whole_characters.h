// A name cut by byte count can end in half a character, which Windows
// cannot store in a file name. These drop such halves from name bytes in
// either of the two encodings the Windows build hands to the run.
#pragma once

#include <string>
#include <string_view>

namespace wmd {

// Code page 932: drops every lead byte that no trail byte follows (a cut
// base name, with the digits and extension after it, or a directory text
// cut at a 0x5C trail byte). Everything else is left as it is.
std::string whole_cp932(std::string_view bytes);

// UTF-8: drops every lead byte whose sequence is cut short, together with
// the continuation bytes it has. Everything else is left as it is.
std::string whole_utf8(std::string_view bytes);

}  // namespace wmd
