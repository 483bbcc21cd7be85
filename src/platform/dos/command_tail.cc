#include "platform/dos/command_tail.h"

namespace wmd::dos {

namespace {
bool is_blank(char c) { return c == ' ' || c == '\t'; }
}  // namespace

int split_command_tail(char* tail, char** words, int max) {
  int count = 0;
  char* in = tail;
  while (count < max) {
    while (is_blank(*in)) ++in;
    if (*in == '\0') break;
    // The word is written over its own bytes: it never grows.
    char* out = in;
    words[count++] = out;
    bool quoted = false;
    for (; *in != '\0' && (quoted || !is_blank(*in)); ++in) {
      if (*in == '"')
        quoted = !quoted;
      else
        *out++ = *in;
    }
    const bool more = *in != '\0';
    *out = '\0';
    if (!more) break;
    ++in;
  }
  return count;
}

}  // namespace wmd::dos
