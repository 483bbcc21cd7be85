// The one interface between the tool and the operating system. Everything
// that knows about file descriptors, handles, terminals or drives lives behind
// it, in the platform's own files; tests drive the tool through it too.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/files.h"
#include "platform/range_copy.h"
#include "text/path_terms.h"

namespace wmd {

// Standard output and standard input as the dialogue uses them.
class Console {
 public:
  virtual ~Console() = default;
  // Clears the screen where that is possible; never fails, never prints
  // anything else.
  virtual void clear_screen() = 0;
  // Writes a console text: Shift JIS bytes, "\n" ends a line, "\r" returns
  // the cursor to the start of the line.
  virtual void write(std::string_view text) = 0;
  // Next byte of standard input, or -1 once the input has ended.
  virtual int read_byte() = 0;
  // Puts back the byte just read, so that the next read finds it again.
  virtual void unread_byte(int byte) = 0;
  // Pushes out whatever is still buffered.
  virtual void flush() = 0;
  // The run's last act on the console. The default pushes out what is
  // buffered; a console on a screen also ends at the start of a line, and
  // one whose window closes with the run keeps it open until a key.
  virtual void end_run() { flush(); }
};

class Platform {
 public:
  virtual ~Platform() = default;
  virtual Console& console() = 0;
  // The first command-line argument as the run's bytes, or nothing when
  // there is none; argc and argv are main's. The default takes argv[1] as
  // it is.
  virtual std::optional<std::string> first_argument(int argc, char** argv) {
    if (argc < 2 || argv[1] == nullptr) return std::nullopt;
    return std::string(argv[1]);
  }
  virtual PathRules path_rules() const = 0;
  // The longest archive path, in the run's bytes, that the system can
  // open: a longer one is refused as not found without being tried.
  virtual size_t path_max() const = 0;
  // Whether "/?" asks for the usage, as with the system's own commands.
  virtual bool slash_help() const { return false; }
  // Whether the user's language is Japanese (the usage's language).
  virtual bool japanese_user() const { return false; }
  // Opens an existing regular file for reading; null when it can't be opened
  // (a directory can't be opened as an archive).
  virtual std::unique_ptr<ArchiveFile> open_archive(const std::string& path) = 0;
  // Creates name, or empties it if it exists; null when it can't be created.
  virtual std::unique_ptr<OutputFile> create_output(const std::string& name) = 0;
  virtual void remove_file(const std::string& name) = 0;
  // Results are not examined: a directory or drive that can't be made current
  // leaves things as the system left them.
  virtual void change_directory(const std::string& dir) = 0;
  virtual void select_drive(unsigned char letter) = 0;
  // How entries' data leaves the archive: the platform's fastest way.
  virtual RangeCopy& range_copy() = 0;

  // What wmdpack needs besides; a platform without it (DOS) keeps these
  // defaults, which refuse.
  // Every argument after the program's name, as the run's bytes.
  virtual std::vector<std::string> arguments(int argc, char** argv) {
    return std::vector<std::string>(argv + (argc > 0 ? 1 : 0), argv + argc);
  }
  virtual bool is_directory(const std::string&) { return false; }
  // The names in directory dir ("" for the current one), "." and ".." left
  // out; empty when it can't be read.
  virtual std::vector<std::string> directory_names(const std::string&) { return {}; }
  // Creates a new, empty file beside target (in target's directory), under a
  // name no other file has, which goes in *name; from then on an interrupt
  // removes it. Null when no such file can be made.
  virtual std::unique_ptr<OutputFile> create_temporary(const std::string& target,
                                                       std::string* name) {
    static_cast<void>(target);
    static_cast<void>(name);
    return nullptr;
  }
  // Closes out and renames temporary onto target in one step, replacing a
  // file of that name; on any failure the temporary file is removed and
  // target stays as it was. Interrupts wait until it is done.
  virtual bool commit_temporary(std::unique_ptr<OutputFile> out, const std::string& temporary,
                                const std::string& target) {
    static_cast<void>(out->close());
    static_cast<void>(target);
    remove_file(temporary);
    return false;
  }
  // One line on standard error (or output), made of console texts (Shift
  // JIS, turned into the user's character set) and names (the run's bytes,
  // as they are); the line's end is added.
  struct MessagePiece {
    std::string_view bytes;
    bool is_name;
  };
  virtual void report(const std::vector<MessagePiece>& line, bool standard_output = false) {
    static_cast<void>(line);
    static_cast<void>(standard_output);
  }
};

// The platform the tool was built for.
std::unique_ptr<Platform> make_platform();

}  // namespace wmd
