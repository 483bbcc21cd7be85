#include "run/run.h"

#include <algorithm>
#include <cstdio>
#include <memory>
#include <string>

#include "output/entries.h"
#include "output/naming.h"
#include "run/cmdline_path.h"
#include "run/console_input.h"
#include "run/options.h"
#include "text/failures.h"
#include "text/messages.h"

namespace wmd {

namespace {

constexpr size_t kSingleNameWidth = 8;
constexpr size_t kBaseNameWidth = 5;

struct RunState {
  bool argument_mode = false;
  std::string filename;
  std::unique_ptr<ArchiveFile> archive;
  ArchiveContents contents;
  std::string base;  // what every output file's name begins with
};

void print_number(Console& con, const char* format, int n) {
  char line[64];
  // The length snprintf gives, so that the line isn't measured again.
  const int length = std::snprintf(line, sizeof line, format, n);
  if (length > 0)
    con.write(std::string_view(line, std::min(static_cast<size_t>(length), sizeof line - 1)));
}

std::string take_archive_path(RunState& st, const char* argument, Platform& sys) {
  if (st.argument_mode) return argument;
  sys.console().write(text::kPathPrompt);
  // One byte more than the system opens, so that an over-long path is seen
  // as such.
  return read_word(sys.console(), sys.path_max() + 1);
}

std::unique_ptr<ArchiveFile> open_archive(Platform& sys, const std::string& filename) {
  if (filename.empty() || filename.size() > sys.path_max()) return nullptr;
  return sys.open_archive(filename);
}

std::string take_base_name(const RunState& st, const char* argument, Platform& sys) {
  if (st.argument_mode) return base_name(argument, st.contents.dir->entry_count, sys.path_rules());
  Console& con = sys.console();
  if (st.contents.dir->entry_count == 1) {
    con.write(text::kSinglePrompt1);
    con.write(text::kSinglePrompt2);
    return read_word(con, kSingleNameWidth);
  }
  con.write(text::kBasePrompt);
  return read_word(con, kBaseNameWidth);
}

// Creates the file, emptying one of the same name; null when it can't be
// created, or when the name leads back to the archive itself, which must
// never be emptied.
std::unique_ptr<OutputFile> create_entry_file(Platform& sys, const ArchiveFile& fp,
                                              const std::string& name) {
  if (fp.is_same_file(name)) return nullptr;
  return sys.create_output(name);
}

// One entry: its file, header, data, and its number on the progress line.
// False when the file can't be created or written; an incomplete file is
// removed rather than left looking like a good one.
bool extract_entry(RunState& st, Platform& sys, uint32_t index) {
  const std::string name = entry_file_name(st.contents, st.base, index);
  std::unique_ptr<OutputFile> out = create_entry_file(sys, *st.archive, name);
  if (!out) return false;
  bool written = write_entry_file(sys.range_copy(), *st.archive, st.contents, index, *out);
  if (!out->close() || !written) {
    sys.remove_file(name);
    return false;
  }
  print_number(sys.console(), text::kProgressCounter, static_cast<int>(index + 1));
  return true;
}

bool extraction_loop(RunState& st, Platform& sys) {
  for (uint32_t index = 0; index < st.contents.dir->entry_count; ++index) {
    if (!entry_gets_file(st.contents, index)) continue;
    if (!extract_entry(st, sys, index)) return false;
  }
  return true;
}

int fail(Console& con, const Failure& failed) {
  con.write(failed.message);
  return kExitFailure;
}

}  // namespace

int run(const char* argument, Platform& sys) {
  Console& con = sys.console();
  RunState st;

  // --help and --version answer and end before the run begins.
  switch (request_of(argument, sys)) {
    case Request::usage:
      print_usage(sys);
      return kExitOk;
    case Request::version:
      print_version(con);
      return kExitOk;
    case Request::split:
      break;
  }

  // 1. Mode, 2. screen, 3. banner.
  st.argument_mode = argument != nullptr;
  con.clear_screen();
  con.write(text::kBanner);

  // 4. Archive path, 5. the archive opened.
  st.filename = take_archive_path(st, argument, sys);
  st.archive = open_archive(sys, st.filename);
  if (!st.archive) return fail(con, failure(FailureCode::kNotFound));

  // 6. Argument mode: the archive's directory and drive become current.
  if (st.argument_mode) directory_step(sys, st.filename);

  // 7. Kind, 8. layout, 9. directory; the kind's message once it is known.
  read_contents(*st.archive, st.filename, st.contents);
  if (st.contents.kind != nullptr) con.write(st.contents.kind->message);
  if (const Failure* failed = contents_failure(st.contents)) return fail(con, *failed);

  // 10. Count line, 11. base name, 12. progress header.
  print_number(con, text::kCountLine, st.contents.dir->entry_count);
  st.base = take_base_name(st, argument, sys);
  con.write(text::kProgressCaption);
  con.write(text::kProgressLine);

  // 13. Extraction.
  if (!extraction_loop(st, sys)) return fail(con, failure(FailureCode::kCannotCreate));

  // 14. End message; 15. the archive is closed when the state goes.
  con.write(text::kEndMessage);
  return kExitOk;
}

}  // namespace wmd
