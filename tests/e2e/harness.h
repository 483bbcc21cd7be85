// End-to-end harness for wmdsplit: runs the built tool as a child process on
// archives that the tests build byte by byte, and compares what it prints and
// writes against expectations derived from the archive formats.
#pragma once

#include <gtest/gtest.h>

#include <sys/types.h>

#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

namespace e2e {

namespace fs = std::filesystem;

// ---------------------------------------------------------------------------
// Running the tool

struct RunResult {
  std::string out;      // every byte the tool wrote to standard output
  std::string err;      // every byte the tool wrote to standard error
  bool exited = false;  // false when the child ended by a signal
  int status = -1;      // exit status when exited, signal number otherwise
};

// One answer of a dialogue: typed only once standard output holds `after`.
struct Answer {
  std::string after;
  std::string text;
};

// What a run does besides feeding its input at once.
struct Steering {
  // Answers given in turn, each only after its prompt has been read from
  // the tool's output (then end of file). A prompt that never comes ends
  // standard input after `patience_ms`, so that the run ends anyway.
  std::vector<Answer> dialogue;
  int patience_ms = 10000;
  // Sent to the tool once `when` holds for what it has printed so far
  // (checked every millisecond).
  int signal = 0;
  std::function<bool(const std::string& out)> when;
  // Locale variables for the tool: when given, every LANG, LANGUAGE and
  // LC_* variable of the test's own environment is left out, and these
  // stand instead (LOCPATH stays, for wine's locales).
  std::optional<std::vector<std::pair<std::string, std::string>>> locale;
  // A signal the tool starts with ignored, as under nohup or in a
  // background job.
  int ignored = 0;
  // Called with the tool's process id once it has started.
  std::function<void(pid_t)> started;
};

// Runs the command under test with `args` after its own words, in working
// directory `cwd`, feeding `input` on standard input (then end of file).
// The command is WMDSPLIT_COMMAND (words separated by spaces) when that
// environment variable is set, the compiled-in binary otherwise.
RunResult run_tool(const std::vector<std::string>& args,
                   const std::string& input, const fs::path& cwd,
                   const Steering& steer = {});

// Converts a path for the command line or the console of the tool under
// test: unchanged on POSIX; with WMDSPLIT_PATHS=windows an absolute path
// becomes Z: plus the path with '/' turned into '\', a relative one only has
// its separators turned. With WMDSPLIT_PATHS=dos the test's directory is
// drive C: (tests/dos/run-in-dosbox mounts it so), and an absolute path
// below it becomes C: plus the rest with its separators turned.
std::string tool_path(const fs::path& p);

// True when the tool under test is the Windows build (WMDSPLIT_PATHS=windows).
bool windows_tool();
// Now and then under load, wine ends a run at once, before the program
// starts, with a status of its own (1) and nothing written. The tool always
// writes its banner first and ends with 0 or 255, so a run of the Windows
// build that ended so is taken for that, and run_tool (and the console
// window cases) run it once more, saying so on standard error and in the
// test's report. A tool that really fails so fails the second run too.
bool wine_start_failed(bool exited, int status, bool wrote_anything);
void note_wine_retry(const char* what);
// True when it is the DOS build, run in DOSBox (WMDSPLIT_PATHS=dos). DOS
// stores the names it creates in upper case, so file names in trees are
// then compared without regard to case.
bool dos_tool();
// True when that DOSBox is DOSBox-X (WMDSPLIT_DOS_MACHINE=dosbox-x or
// dosbox-x-pc98), whose drives are copies in memory: the host's permissions
// and the size of its disk don't reach them.
bool dos_drive_in_memory();
// True when the DOS tool runs on the NEC PC-98 (WMDSPLIT_DOS_MACHINE=
// dosbox-x-pc98), whose DOS reports Japan (81) as its country.
bool dos_reports_japan();
// Whether name is a DOS name: at most eight bytes, then at most a dot and
// three more.
bool is_8_3(const std::string& name);

// Expected console text: `utf8` (Japanese written as UTF-8 in the test
// source) converted to Shift JIS (CP932) by iconv, and every "\n" turned into
// "\r\n" when WMDSPLIT_NEWLINE=crlf.
std::string console(std::string_view utf8);

// Printable rendering of arbitrary bytes for failure messages: printable
// ASCII as is, everything else as \xNN (with \n, \r, \t named).
std::string escape(std::string_view bytes);

// gtest predicate for byte-exact comparison with escaped failure output.
::testing::AssertionResult same_bytes(const char* expected_expr,
                                      const char* actual_expr,
                                      const std::string& expected,
                                      const std::string& actual);

// Checks one run: nothing on standard error, normal exit with `status`, and
// standard output equal to `expected_out` byte for byte.
void expect_run(const RunResult& r, const std::string& expected_out,
                int status);

// ---------------------------------------------------------------------------
// The tool's console texts (already converted with console()).

namespace text {
std::string banner();
std::string path_prompt();
std::string not_found();
std::string bad_kind();
std::string cant_create();
std::string kind_wlk();
std::string kind_mlk();
std::string kind_dat();
std::string count_line(unsigned n);
std::string single_prompt();  // both texts of the one-entry prompt
std::string base_prompt();
std::string progress_header();  // both texts
std::string counter(unsigned n);
std::string end_message();
}  // namespace text

// ---------------------------------------------------------------------------
// Byte writers

class Bytes {
 public:
  Bytes& u8(uint32_t v);
  Bytes& u16(uint32_t v);
  Bytes& u32(uint32_t v);
  Bytes& raw(std::string_view s);
  Bytes& fill(size_t n, uint8_t v);
  size_t size() const { return data_.size(); }
  const std::string& str() const { return data_; }
  operator const std::string&() const { return data_; }

 private:
  std::string data_;
};

// A deterministic byte pattern that holds every byte value, 0x0A, 0x0D,
// 0x1A and 0xFF among them, so that any translation or loss shows.
std::string pattern(size_t n, uint8_t seed);

// ---------------------------------------------------------------------------
// Archive fixtures
//
// Each entry's data is appended after the directory in entry order unless
// `start` is given; `length` defaults to the size of `data`. Bytes that the
// formats mark as not read are filled with junk so that a reader that looks
// at them shows.

struct Entry {
  std::string data;
  uint32_t type = 0;    // WLK: sample-format code; DAT: the ignored type
  uint32_t hz = 22050;  // WLK only
  std::optional<uint32_t> start;
  std::optional<uint32_t> length;
};

struct Archive {
  std::string bytes;
  // Resolved directory values, in entry order.
  std::vector<uint32_t> start, length, type, hz;
};

enum class WlkVariant { plain, signed_ordinary, signed_extended };

// `count` is the count written (default: the number of entries);
// `variant_byte` the byte at offset 10 of a signed archive with ordinary
// entries (an extended one always has 3 there).
Archive make_wlk(const std::vector<Entry>& entries,
                 WlkVariant variant = WlkVariant::plain,
                 std::optional<uint32_t> count = std::nullopt,
                 uint8_t variant_byte = 0);
Archive make_mlk(const std::vector<Entry>& entries,
                 std::optional<uint32_t> count = std::nullopt);
Archive make_dat(const std::vector<Entry>& entries,
                 std::optional<uint32_t> count = std::nullopt);

// The entry data the tool must copy: archive bytes start .. start+length-1,
// each byte that lies beyond the archive's end being 0xFF.
std::string entry_bytes(const std::string& archive, uint32_t start,
                        uint32_t length);

// The 44-byte RIFF WAVE header, built field by field.
std::string wave_header(uint16_t channels, uint32_t rate, uint32_t byte_rate,
                        uint16_t block_align, uint16_t bits, uint32_t length);

// Expected output file of WLK entry i / DAT entry i (header + data) and of
// MLK entry i (data only). The WLK header comes from the sample-format code
// table.
std::string expected_wlk_wave(const Archive& a, size_t i);
std::string expected_dat_wave(const Archive& a, size_t i);
std::string expected_mlk(const Archive& a, size_t i);

// Output file name: base + three-digit index unless `numbered` is false.
std::string out_name(const std::string& base, size_t index, bool numbered,
                     const std::string& ext);

// Progress counters "   N\r" for each N in turn.
std::string counters(const std::vector<unsigned>& numbers);
// Progress counters 1 to n.
std::string counters_upto(unsigned n);

// ---------------------------------------------------------------------------
// File system

void write_file(const fs::path& p, const std::string& bytes);
// Reads p, or the upper-case name DOS gave it when the tool under test is the
// DOS build and only that one exists.
std::string read_file(const fs::path& p);
// p as the tool under test stored it: under its upper-case name when the DOS
// build made it and only that one exists.
fs::path as_stored(const fs::path& p);

// A node of a directory tree snapshot.
struct Node {
  enum Kind { file, dir, symlink, other } kind = file;
  std::string bytes;  // file content, or symlink target
  bool operator==(const Node&) const = default;
};
using Tree = std::map<std::string, Node>;  // relative path -> node

// Every node below `root` (not following symlinks), keyed by relative path.
Tree snapshot(const fs::path& root);

// Compares two snapshots, reporting missing, extra and differing nodes with
// the first differing offset of files.
::testing::AssertionResult same_tree(const char* expected_expr,
                                     const char* actual_expr,
                                     const Tree& expected, const Tree& actual);

inline Node file_node(std::string bytes) {
  return Node{Node::file, std::move(bytes)};
}

enum class Kind { wlk, mlk, dat };

// An archive of `kind` with `entries`, in the plain layout for WLK.
Archive make_archive(Kind kind, const std::vector<Entry>& entries);

inline void PrintTo(Kind k, std::ostream* os) {
  *os << (k == Kind::wlk ? "WLK" : k == Kind::mlk ? "MLK" : "DAT");
}
inline void PrintTo(WlkVariant v, std::ostream* os) {
  *os << (v == WlkVariant::plain             ? "plain"
          : v == WlkVariant::signed_ordinary ? "signed"
                                             : "signed, extended entries");
}

// What a complete split of `a` must leave behind: every output file (a WLK
// entry of length 0 gets none; names carry the entry's index unless the
// archive has exactly one entry), keyed by `dir` + name, and the progress
// counters printed for them.
struct Split {
  Tree files;
  std::string counters;
  std::vector<std::string> names;  // output names in index order
};
Split expected_split(const Archive& a, Kind kind, const std::string& base,
                     const std::string& dir = "");

// The kind message of `kind`.
std::string kind_message(Kind kind);

// `base` with every node of `extra` added (replacing same paths).
Tree with(Tree base, const Tree& extra);

// Fixture: a fresh temporary directory for every test.
class ToolTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  // Path below the test's directory; parent directories are created.
  fs::path at(const std::string& rel);
  // Writes `bytes` to rel (creating directories) and returns the path.
  fs::path put(const std::string& rel, const std::string& bytes);

  // Argument mode: the archive path as the first argument (plus extras).
  RunResult run_args(const std::vector<std::string>& args, const fs::path& cwd,
                     const std::string& input = "");
  // Interactive mode: no argument, `input` typed on standard input.
  RunResult run_typed(const std::string& input, const fs::path& cwd);

  // Checks a run and that the tree below root() equals `expected`.
  void expect_outcome(const RunResult& r, const std::string& out, int status,
                      const Tree& expected);

  // Writes `a` to `file` (below the test directory), runs argument mode on
  // it from the test directory and expects a complete split of every entry
  // in `a` under base name `base`, beside the archive.
  void expect_complete_split(const std::string& file, const Archive& a,
                             Kind kind, const std::string& base);
  // Writes `bytes` to `file`, runs argument mode on it and expects the kind
  // message followed by the format failure, exit 255 and nothing written.
  void expect_format_refused(const std::string& file, const std::string& bytes,
                             Kind kind);

  const fs::path& root() const { return root_; }

 private:
  fs::path root_;
};

}  // namespace e2e
