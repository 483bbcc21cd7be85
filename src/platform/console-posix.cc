#include "platform/console-posix.h"

#include <langinfo.h>
#include <locale.h>
#include <stdio.h>
#include <unistd.h>

#include <string>

#include "platform/locale_environment-posix.h"
#include "text/locale_names.h"

namespace wmd {

namespace {

// The character set of the user's locale. The tool itself goes on in the C
// locale, so that nothing else it does depends on the environment. A locale
// that is not installed (as in many containers) still says UTF-8 by its
// name, and iconv needs no locale for that.
std::string locale_codeset() {
  const char* current = setlocale(LC_CTYPE, nullptr);
  const std::string saved = current != nullptr ? current : "C";
  std::string codeset;
  if (setlocale(LC_CTYPE, "") != nullptr)
    codeset = nl_langinfo(CODESET);
  else if (is_utf8_codeset(codeset_of(locale_of_category("LC_CTYPE"))))
    codeset = "UTF-8";
  setlocale(LC_CTYPE, saved.c_str());
  return codeset;
}

// A converter for the terminal, or null when its locale already is Shift
// JIS or names no codeset at all.
std::unique_ptr<CharsetConverter> terminal_charset() {
  const std::string codeset = locale_codeset();
  if (codeset.empty() || is_shift_jis_codeset(codeset)) return nullptr;
  return std::make_unique<CharsetConverter>(codeset);
}

void put(std::string_view bytes) { fwrite(bytes.data(), 1, bytes.size(), stdout); }

}  // namespace

PosixConsole::PosixConsole() : terminal_(isatty(STDOUT_FILENO) == 1) {
  if (!terminal_) return;
  setvbuf(stdout, nullptr, _IONBF, 0);
  charset_ = terminal_charset();
}

void PosixConsole::clear_screen() {
  // There is no command interpreter to ask; a terminal understands the
  // escape sequence, and into a pipe or file nothing is written at all.
  if (terminal_) put("\x1b[H\x1b[2J");
}

void PosixConsole::write(std::string_view text) {
  // One write per text, so that a counter shows whole and at once.
  put(charset_ ? charset_->convert(text) : text);
  if (!text.empty()) last_ = text.back();
}

int PosixConsole::read_byte() {
  // A prompt still sitting in the buffer must be seen before we wait.
  fflush(stdout);
  int c = getchar();
  return c == EOF ? -1 : c;
}

void PosixConsole::unread_byte(int byte) {
  if (byte >= 0) ungetc(byte, stdin);
}

void PosixConsole::flush() { fflush(stdout); }

void PosixConsole::end_run() {
  // The shell's prompt goes on a line of its own, not after a failure
  // message; a pipe or a file gets the tool's bytes and nothing more.
  if (terminal_ && last_ != '\n') put("\n");
  flush();
}

PosixMessages::PosixMessages() : charset_(terminal_charset()) {}

void PosixMessages::report(const std::vector<Platform::MessagePiece>& line,
                           bool standard_output) {
  std::string out;
  for (const Platform::MessagePiece& piece : line) {
    if (piece.is_name || !charset_)
      out.append(piece.bytes);
    else
      out.append(charset_->convert(piece.bytes));
  }
  out += '\n';
  FILE* to = standard_output ? stdout : stderr;
  fwrite(out.data(), 1, out.size(), to);
  fflush(to);
}

}  // namespace wmd
