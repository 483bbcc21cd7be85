/*
 * Runs the tool under test as a child process, collects what it prints, and compares that and the
 * files it leaves with values computed from archive fixtures. A test builds an Archive, ToolTest
 * writes it below a fresh temporary directory, run_tool runs the command there, and expect_outcome
 * checks streams, status and a snapshot of the tree. The expected files and counters come from the
 * same Archive, through expected_split. Environment variables, read at each use, choose the
 * command, path style and line ends. For a DOS tool, SetUp has to come before tool_path, because
 * it sets the variable that marks drive C:.
 */
#include "harness.h"

#include <fcntl.h>
#include <iconv.h>
#include <poll.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <sstream>
#include <stdexcept>

#include "support/archive_builder.h"
#include "support/line_ends.h"

#ifndef WMDSPLIT_BIN
#error "WMDSPLIT_BIN must name the built wmdsplit binary"
#endif

namespace e2e {

namespace {

// Splits at runs of whitespace and knows no quoting, so a single word of the command can't contain
// a space.
std::vector<std::string> split_words(const std::string& s) {
  std::vector<std::string> words;
  std::istringstream in(s);
  std::string w;
  while (in >> w) words.push_back(w);
  return words;
}

std::vector<std::string> command_prefix() {
  const char* cmd = std::getenv("WMDSPLIT_COMMAND");
  if (cmd != nullptr && *cmd != '\0') {
    auto words = split_words(cmd);
    // A variable that holds only blanks gives no words, and the compiled-in binary is used as if
    // it were unset.
    if (!words.empty()) return words;
  }
  return {WMDSPLIT_BIN};
}

bool env_is(const char* name, const char* value) {
  const char* v = std::getenv(name);
  // An unset variable matches no value, not even an empty one.
  return v != nullptr && std::strcmp(v, value) == 0;
}

// The environment for the child: the test's own, with the locale steered.
std::vector<std::string> child_environment(const Steering& steer) {
  std::vector<std::string> env;
  for (char** e = environ; *e != nullptr; ++e) {
    const std::string var(*e);
    // LANG and LANGUAGE are matched with their "=", so a longer name that merely begins the same
    // way stays; LC_ has none because it stands for a whole family of names.
    const bool locale_var = var.rfind("LANG=", 0) == 0 || var.rfind("LANGUAGE=", 0) == 0 ||
                            var.rfind("LC_", 0) == 0;
    // An empty list in steer.locale still counts as given: the inherited locale variables go and
    // nothing replaces them.
    if (steer.locale && locale_var) continue;
    env.push_back(var);
  }
  if (steer.locale)
    for (const auto& [name, value] : *steer.locale) env.push_back(name + "=" + value);
  return env;
}

// The harness must not block in a write: if the tool stopped reading while its own output pipe was
// full, both processes would wait for each other for good.
void set_nonblocking(int fd) {
  int flags = fcntl(fd, F_GETFL);
  fcntl(fd, F_SETFL, flags | O_NONBLOCK);
}

}  // namespace

// How many bytes of the dialogue's answers may be typed by now.
size_t answers_due(const Steering& steer, const std::string& out) {
  size_t due = 0;
  for (const Answer& a : steer.dialogue) {
    // Stops at the first prompt that hasn't appeared, so answers are released strictly in turn.
    // With answers of 3 and 5 bytes, the result is 0 before the first prompt, 3 after it and 8
    // once both are there. The search covers the whole output, so two answers with the same
    // `after` come due together.
    if (out.find(a.after) == std::string::npos) break;
    due += a.text.size();
  }
  return due;
}

namespace {

// Prepares everything that allocates memory, forks, then serves all three pipes from a single poll
// loop until both output pipes reach their end, and only then collects the child's status.
RunResult run_once(const std::vector<std::string>& args,
                   const std::string& input_given, const fs::path& cwd,
                   const Steering& steer) {
  std::string input = input_given;
  for (const Answer& a : steer.dialogue) input += a.text;
  const bool paced = !steer.dialogue.empty();
  // With no signal to send this starts as true, so `when` is never called and may be left empty.
  bool signalled = steer.signal == 0;
  int waited_ms = 0;
  // The char pointers below point into these strings, so the vectors must not change after the
  // pointers are taken. They are built before fork because the child may not allocate.
  std::vector<std::string> argv_s = command_prefix();
  argv_s.insert(argv_s.end(), args.begin(), args.end());
  std::vector<char*> argv;
  for (auto& a : argv_s) argv.push_back(a.data());
  argv.push_back(nullptr);
  std::vector<std::string> env_s = child_environment(steer);
  std::vector<char*> envp;
  for (auto& e : env_s) envp.push_back(e.data());
  envp.push_back(nullptr);

  // Close-on-exec removes the child's spare copies of the pipe ends; the dup2 copies on 0, 1 and 2
  // don't inherit the flag. Otherwise the tool would hold the write end of its own standard input
  // and never see end of file there.
  int in_pipe[2], out_pipe[2], err_pipe[2];
  if (pipe2(in_pipe, O_CLOEXEC) != 0 || pipe2(out_pipe, O_CLOEXEC) != 0 ||
      pipe2(err_pipe, O_CLOEXEC) != 0) {
    throw std::runtime_error("pipe failed");
  }
  // Converted before fork, since making the string may allocate.
  const std::string cwd_s = cwd.string();

  pid_t pid = fork();
  if (pid < 0) throw std::runtime_error("fork failed");
  if (pid == 0) {
    // Child: only async-signal-safe calls from here on.
    dup2(in_pipe[0], 0);
    dup2(out_pipe[1], 1);
    dup2(err_pipe[1], 2);
    // Statuses 126 and 127 reach the caller as ordinary exit statuses for a failed chdir and a
    // failed exec. _exit leaves out the exit handlers and stdio buffers copied from the test
    // process.
    if (chdir(cwd_s.c_str()) != 0) _exit(126);
    // The tool starts as a shell would start it in the foreground, whatever
    // the suite was started from: a background job ignores SIGINT, and a
    // caller may have blocked signals.
    struct sigaction dfl {};
    dfl.sa_handler = SIG_DFL;
    sigemptyset(&dfl.sa_mask);
    // Ignored signals and the blocked mask survive exec, so both are reset here. The call fails
    // for SIGKILL and SIGSTOP, which can't be changed, and that result doesn't matter.
    for (int sig = 1; sig < NSIG; ++sig) sigaction(sig, &dfl, nullptr);
    sigset_t none;
    sigemptyset(&none);
    sigprocmask(SIG_SETMASK, &none, nullptr);
    // Has to follow the loop above, which would otherwise set this signal back to its default.
    if (steer.ignored != 0) {
      struct sigaction ignore {};
      ignore.sa_handler = SIG_IGN;
      sigemptyset(&ignore.sa_mask);
      sigaction(steer.ignored, &ignore, nullptr);
    }
    execvpe(argv[0], argv.data(), envp.data());
    _exit(127);
  }
  // The parent gives up the child's ends. As long as it held a write end of an output pipe, read
  // would never report the end and the loop below would not finish.
  close(in_pipe[0]);
  close(out_pipe[1]);
  close(err_pipe[1]);
  // Runs before any input is written, so the callback sees the process while it has received
  // nothing.
  if (steer.started) steer.started(pid);

  // A tool that stops reading early must not kill the harness.
  struct sigaction ign {
  }, old{};
  // With SIGPIPE ignored, writing to a closed pipe fails with EPIPE, which the loop handles. The
  // previous action is kept in `old` and put back after the child has been waited for.
  ign.sa_handler = SIG_IGN;
  sigaction(SIGPIPE, &ign, &old);

  int in_fd = in_pipe[1], out_fd = out_pipe[0], err_fd = err_pipe[0];
  set_nonblocking(in_fd);
  size_t written = 0;
  if (input.empty()) {
    close(in_fd);
    in_fd = -1;
  }
  RunResult r;
  char buf[65536];
  // Ends when both output pipes are closed, not when the child exits, so output still in the pipes
  // at exit is collected too.
  while (out_fd >= 0 || err_fd >= 0) {
    // Checked before each poll, the first time with empty output. If the pipes close before the
    // condition holds, no signal is sent.
    if (!signalled && steer.when(r.out)) {
      kill(pid, steer.signal);
      signalled = true;
    }
    const size_t due = paced ? answers_due(steer, r.out) : input.size();
    // Having written all that is due means that the harness is waiting for a prompt; only then can
    // patience run out.
    if (paced && in_fd >= 0 && written >= due && waited_ms >= steer.patience_ms) {
      close(in_fd);  // the prompt never came: let the tool see the end
      in_fd = -1;
    }
    // Closed or idle descriptors get no slot, so positions shift: once input is closed, output
    // takes slot 0 and error slot 1. The i_ variables remember the slot, and -1 means not polled
    // in this pass.
    pollfd fds[3];
    int n = 0;
    int i_in = -1, i_out = -1, i_err = -1;
    // The input pipe is polled only while bytes are due. An idle pipe is nearly always writable,
    // so poll would return at once and the loop would spin.
    if (in_fd >= 0 && written < due) {
      i_in = n;
      fds[n++] = {in_fd, POLLOUT, 0};
    }
    if (out_fd >= 0) {
      i_out = n;
      fds[n++] = {out_fd, POLLIN, 0};
    }
    if (err_fd >= 0) {
      i_err = n;
      fds[n++] = {err_fd, POLLIN, 0};
    }
    // Wakes every millisecond while a signal is pending or a dialogue is open, since both depend
    // on checks made between polls; otherwise it sleeps until a pipe has something.
    const int timeout = !signalled || (paced && in_fd >= 0) ? 1 : -1;
    const int ready = poll(fds, n, timeout);
    if (ready < 0) {
      if (errno == EINTR) continue;
      throw std::runtime_error("poll failed");
    }
    // Counts polls that timed out in a row, and activity on a pipe starts it again from 0.
    // Patience therefore measures silence, not the length of the run: 10000 is about ten seconds
    // without a byte.
    waited_ms = ready == 0 ? waited_ms + 1 : 0;
    // Tests for any event, not just POLLOUT: when the tool has closed its input, poll reports an
    // error event, and the write then fails and leads to the close.
    if (i_in >= 0 && fds[i_in].revents != 0) {
      ssize_t w = write(in_fd, input.data() + written, due - written);
      if (w > 0) written += static_cast<size_t>(w);
      // A real error counts as everything written, so the close below runs and the remaining input
      // is dropped.
      if (w < 0 && errno != EAGAIN && errno != EINTR) written = input.size();
      if (written >= input.size()) {
        close(in_fd);
        in_fd = -1;
      }
    }
    // Reads at most one buffer in each pass. A hang-up also sets revents, but read returns 0 only
    // once the pipe is empty, so the last bytes aren't lost. Setting fd to -1 is what lets the
    // loop end.
    auto drain = [&](int& fd, int idx, std::string& sink) {
      if (idx < 0 || fds[idx].revents == 0) return;
      ssize_t got = read(fd, buf, sizeof buf);
      if (got > 0) {
        sink.append(buf, static_cast<size_t>(got));
      } else if (got == 0 || (errno != EINTR && errno != EAGAIN)) {
        close(fd);
        fd = -1;
      }
    };
    drain(out_fd, i_out, r.out);
    drain(err_fd, i_err, r.err);
  }
  // The tool may close its outputs with input still open. It must see end of file before the wait,
  // or both sides could wait forever.
  if (in_fd >= 0) close(in_fd);

  int wstatus = 0;
  while (waitpid(pid, &wstatus, 0) < 0 && errno == EINTR) {
  }
  sigaction(SIGPIPE, &old, nullptr);
  if (WIFEXITED(wstatus)) {
    r.exited = true;
    r.status = WEXITSTATUS(wstatus);
  } else if (WIFSIGNALED(wstatus)) {
    r.status = WTERMSIG(wstatus);
  }
  return r;
}

}  // namespace

// With the Windows build, exit status 1 and no output gives true; the same status with a single
// byte on either stream gives false, as does an end by signal.
bool wine_start_failed(bool exited, int status, bool wrote_anything) {
  return windows_tool() && exited && status != 0 && status != 255 && !wrote_anything;
}

void note_wine_retry(const char* what) {
  std::fprintf(stderr, "wine failed to start the tool (%s); running it once more\n", what);
  ::testing::Test::RecordProperty("wine_start_retried", what);
}

RunResult run_tool(const std::vector<std::string>& args,
                   const std::string& input, const fs::path& cwd,
                   const Steering& steer) {
  RunResult r = run_once(args, input, cwd, steer);
  if (wine_start_failed(r.exited, r.status, !r.out.empty() || !r.err.empty())) {
    note_wine_retry(("exit status " + std::to_string(r.status) + ", nothing written").c_str());
    // The second result stands whatever it is. The directory isn't reset in between, and the
    // callbacks in `steer` are used again for the new process.
    r = run_once(args, input, cwd, steer);
  }
  return r;
}

bool windows_tool() { return env_is("WMDSPLIT_PATHS", "windows"); }
bool dos_tool() { return env_is("WMDSPLIT_PATHS", "dos"); }
bool dos_drive_in_memory() {
  // env_is compares whole values, so "dosbox-x" doesn't match the PC-98 name, which needs its own
  // test.
  return dos_tool() && (env_is("WMDSPLIT_DOS_MACHINE", "dosbox-x") || dos_reports_japan());
}
bool dos_reports_japan() {
  return dos_tool() && env_is("WMDSPLIT_DOS_MACHINE", "dosbox-x-pc98");
}

bool is_8_3(const std::string& name) {
  // "ABCDEFGH.WAV" has its dot at 8 and 12 - 8 - 1 = 3 bytes after it, so it passes. ".WAV" fails
  // with nothing before the dot, and "A.B.C" fails for its second dot. Only lengths and dots are
  // checked, not which characters are used.
  const size_t dot = name.find('.');
  if (dot == std::string::npos) return !name.empty() && name.size() <= 8;
  return dot >= 1 && dot <= 8 && name.size() - dot - 1 <= 3 &&
         name.find('.', dot + 1) == std::string::npos;
}

namespace {
// The test's directory, drive C: of a DOS tool.
constexpr const char* kDosRoot = "WMDSPLIT_DOS_ROOT";
}  // namespace

std::string tool_path(const fs::path& p) {
  std::string s = p.string();
  if (dos_tool() && p.is_absolute()) {
    const char* root = std::getenv(kDosRoot);
    const std::string rel = root != nullptr ? p.lexically_relative(root).string() : "";
    // With the root at /tmp/t, /tmp/t/sub/a.wlk becomes C:\sub\a.wlk, and the root itself, whose
    // relative path is ".", becomes C:\. A path outside the root gets no drive and only has its
    // separators turned.
    if (!rel.empty() && rel.rfind("..", 0) != 0) s = "C:/" + (rel == "." ? "" : rel);
  } else if (!windows_tool() && !dos_tool()) {
    return s;
  } else if (p.is_absolute()) {
    s = "Z:" + s;
  }
  std::replace(s.begin(), s.end(), '/', '\\');
  return s;
}

std::string console(std::string_view utf8) {
  iconv_t cd = iconv_open("CP932", "UTF-8");
  if (cd == reinterpret_cast<iconv_t>(-1)) {
    throw std::runtime_error("iconv_open(CP932, UTF-8) failed");
  }
  std::string in(utf8);
  // A CP932 character takes at most two bytes and a UTF-8 one at least one, so twice the input
  // size is always enough.
  std::string out(in.size() * 2 + 16, '\0');
  char* ip = in.data();
  size_t il = in.size();
  char* op = out.data();
  size_t ol = out.size();
  if (iconv(cd, &ip, &il, &op, &ol) == static_cast<size_t>(-1)) {
    iconv_close(cd);
    throw std::runtime_error("text not convertible to CP932: " +
                             std::string(utf8));
  }
  iconv_close(cd);
  // iconv leaves the number of unused bytes in `ol`; cutting them off removes the zero padding.
  out.resize(out.size() - ol);
  // Done after the conversion, which is sound because the second byte of a CP932 character is
  // never 0x0A or 0x0D.
  if (env_is("WMDSPLIT_NEWLINE", "crlf")) out = line_ends::with_crlf(out);
  return out;
}

std::string escape(std::string_view bytes) {
  std::string s;
  char tmp[8];
  // The bytes must be unsigned: as a negative char, 0x8A would print as more than two hex digits
  // instead of \x8A.
  for (unsigned char c : bytes) {
    if (c == '\n')
      s += "\\n";
    else if (c == '\r')
      s += "\\r";
    else if (c == '\t')
      s += "\\t";
    else if (c == '\\')
      s += "\\\\";
    else if (c >= 0x20 && c < 0x7F)
      s += static_cast<char>(c);
    else {
      std::snprintf(tmp, sizeof tmp, "\\x%02X", c);
      s += tmp;
    }
  }
  return s;
}

namespace {

std::string describe_difference(const std::string& expected,
                                const std::string& actual) {
  // If one string is the beginning of the other, i ends at the shorter length, which is then the
  // reported offset.
  size_t i = 0;
  while (i < expected.size() && i < actual.size() && expected[i] == actual[i])
    ++i;
  std::ostringstream os;
  os << "sizes " << expected.size() << " (expected) vs " << actual.size()
     << " (actual), first difference at offset " << i;
  // Shows up to 16 bytes of common context: a difference at offset 100 gives a window that starts
  // at 84 and covers 48 bytes.
  size_t from = i > 16 ? i - 16 : 0;
  auto window = [&](const std::string& s) {
    // `from` is 0 or at least 16 below i, and i never exceeds either size, so this is reached only
    // for an empty string.
    if (from >= s.size()) return std::string("<end>");
    return escape(std::string_view(s).substr(from, 48));
  };
  os << "\n  expected[" << from << "..]: " << window(expected)
     << "\n  actual  [" << from << "..]: " << window(actual);
  return os.str();
}

}  // namespace

::testing::AssertionResult same_bytes(const char* expected_expr,
                                      const char* actual_expr,
                                      const std::string& expected,
                                      const std::string& actual) {
  if (expected == actual) return ::testing::AssertionSuccess();
  auto f = ::testing::AssertionFailure();
  f << actual_expr << " differs from " << expected_expr << ": "
    << describe_difference(expected, actual);
  // Both texts are shown whole only when each has at most 4096 bytes; beyond that the window
  // around the first difference has to do.
  if (expected.size() <= 4096 && actual.size() <= 4096) {
    f << "\n  expected: \"" << escape(expected) << "\"\n  actual:   \""
      << escape(actual) << "\"";
  }
  return f;
}

void expect_run(const RunResult& r, const std::string& expected_out,
                int status) {
  // These are EXPECT checks, so a failure here doesn't hide the others. `exited` is checked apart
  // from `status`, which holds a signal number when the tool was killed.
  EXPECT_PRED_FORMAT2(same_bytes, std::string(), r.err)
      << "nothing may ever be written to standard error";
  EXPECT_TRUE(r.exited) << "the tool ended by signal " << r.status;
  EXPECT_EQ(r.status, status) << "exit status";
  EXPECT_PRED_FORMAT2(same_bytes, expected_out, r.out) << "standard output";
}

// ---------------------------------------------------------------------------

namespace text {
std::string banner() {
  return console(" VORNTAL WLK/MLK/DATファイル 分割ツール  Ver. 1.10\n\n");
}
std::string path_prompt() {
  return console("分割するファイルを .wlk/.mlk/.dat まで入力してください。\n>");
}
std::string not_found() { return console("ファイルが見つかりません。"); }
std::string bad_kind() { return console("ファイル形式が判断できません。"); }
std::string cant_create() { return console("ファイルが作成できません。"); }
std::string kind_wlk() { return console("wlk形式と判断されました。\n"); }
std::string kind_mlk() { return console("mlk形式と判断されました。\n"); }
std::string kind_dat() { return console("dat形式と判断されました。\n"); }
std::string count_line(unsigned n) {
  return console("ファイル数： " + std::to_string(n) + "\n");
}
std::string single_prompt() {
  return console(
             "作成されるファイルが１つのため、ここで入力したものがそのままファ"
             "イル名に\n") +
         console(
             "なります。出力ファイル名を入力してください。（半角で８文字まで有"
             "効）\n>");
}
std::string base_prompt() {
  return console(
      "出力ファイル名を入力してください。（半角で５文字まで有効）\n>");
}
// Ends in "\r", so the cursor goes back to the start of the line, where six blanks leave room for
// the counters.
std::string progress_header() {
  return console("\n 処理済ファイル数：\n") +
         console("      個のファイルを処理しました。\r");
}
// Three blanks and the number: 12 fills five of the six blank columns of the progress line, and
// numbers up to 999 fit. The "\r" makes the next counter overwrite this one.
std::string counter(unsigned n) {
  return console("   " + std::to_string(n) + "\r");
}
std::string end_message() { return console("\n\n処理は終了しました。\n"); }
}  // namespace text

// ---------------------------------------------------------------------------

Bytes& Bytes::u8(uint32_t v) {
  // Masking here lets u16 and u32 pass shifted values with their upper bits still set.
  data_ += static_cast<char>(v & 0xFF);
  return *this;
}
// Low byte first: u16(0x1234) appends 34 12, and u32 builds on this in the same order.
Bytes& Bytes::u16(uint32_t v) { return u8(v).u8(v >> 8); }
Bytes& Bytes::u32(uint32_t v) { return u16(v).u16(v >> 16); }
Bytes& Bytes::raw(std::string_view s) {
  data_ += s;
  return *this;
}
Bytes& Bytes::fill(size_t n, uint8_t v) {
  data_.append(n, static_cast<char>(v));
  return *this;
}

std::string pattern(size_t n, uint8_t seed) {
  std::string s(n, '\0');
  uint32_t x = seed * 2654435761u + 12345u;
  for (size_t i = 0; i < n; ++i) {
    // Mostly a running byte sequence (covers all 256 values), mixed with
    // a cheap generator so that entries differ from each other.
    x = x * 1103515245u + 12345u;
    // Every third byte is its index plus the seed: with seed 5, offset 0 holds 5 and offset 3
    // holds 8. As 3 and 256 share no factor, these bytes alone run through all 256 values once n
    // is at least 766; a shorter pattern may miss some.
    s[i] = static_cast<char>((i % 3 == 0) ? (i + seed) & 0xFF : (x >> 16));
  }
  return s;
}

namespace {

// The shared builder's archive, with the harness's strings and the resolved
// values of each entry.
Archive build(const wmd::ArchiveKind& kind, const wmd::ArchiveLayout& layout,
              const std::vector<Entry>& entries, std::optional<uint32_t> count) {
  std::vector<archive_builder::Entry> laid;
  for (const Entry& e : entries)
    laid.push_back({std::vector<uint8_t>(e.data.begin(), e.data.end()), e.type, e.hz, e.start,
                    e.length});
  const archive_builder::Built built = archive_builder::archive(kind, layout, laid, {count});
  // Starts and lengths come from the builder's records because an entry may leave them open; type
  // and rate are taken as the test gave them. The loop relies on records being in entry order.
  Archive a;
  a.bytes.assign(built.bytes.begin(), built.bytes.end());
  for (size_t i = 0; i < entries.size(); ++i) {
    a.start.push_back(built.records[i].start);
    a.length.push_back(built.records[i].length);
    a.type.push_back(entries[i].type);
    a.hz.push_back(entries[i].hz);
  }
  return a;
}

}  // namespace

Archive make_wlk(const std::vector<Entry>& entries, WlkVariant variant,
                 std::optional<uint32_t> count, uint8_t variant_byte) {
  const wmd::ArchiveLayout& layout = variant == WlkVariant::plain             ? wmd::kPlainWlk
                                     : variant == WlkVariant::signed_ordinary ? wmd::kSignedWlk
                                                                              : wmd::kExtendedWlk;
  Archive a = build(wmd::kWlk, layout, entries, count);
  // The variant byte of ordinary entries is spare: any value but 3.
  if (variant == WlkVariant::signed_ordinary) a.bytes[10] = static_cast<char>(variant_byte);
  return a;
}

Archive make_mlk(const std::vector<Entry>& entries, std::optional<uint32_t> count) {
  return build(wmd::kMlk, wmd::kMlkLayout, entries, count);
}

Archive make_dat(const std::vector<Entry>& entries, std::optional<uint32_t> count) {
  return build(wmd::kDat, wmd::kDatLayout, entries, count);
}

std::string entry_bytes(const std::string& archive, uint32_t start,
                        uint32_t length) {
  // Starts as all 0xFF, so bytes beyond the archive need no step of their own: start 8 and length
  // 4 in a 10-byte archive give bytes 8 and 9, then two 0xFF.
  std::string s(length, '\xFF');
  for (uint64_t i = 0; i < length; ++i) {
    // The sum is 64-bit, so a start near the top of the 32-bit range runs past the end instead of
    // wrapping round to the archive's first bytes.
    uint64_t pos = uint64_t{start} + i;
    if (pos < archive.size()) s[i] = archive[pos];
  }
  return s;
}

std::string wave_header(uint16_t channels, uint32_t rate, uint32_t byte_rate,
                        uint16_t block_align, uint16_t bits, uint32_t length) {
  Bytes b;
  // The RIFF size leaves out its own first 8 bytes, so it is the data plus 44 - 8 = 36. The 16 is
  // the size of the format chunk, and the 1 means PCM.
  b.raw("RIFF").u32(length + 36u).raw("WAVEfmt ").u32(16).u16(1);
  b.u16(channels).u32(rate).u32(byte_rate).u16(block_align).u16(bits);
  b.raw("data").u32(length);
  return b.str();
}

namespace {

// The sample-format codes that give 16-bit (or, for 0x4000, 8-bit stereo)
// samples; any other code is 8-bit mono.
struct FormatRow {
  // rate_factor times the sample rate gives the bytes per second; in each row it equals `align`.
  uint16_t code, channels, bits, align, rate_factor;
};
constexpr FormatRow kFormats[] = {
    {0x4000, 2, 8, 2, 2},  {0x8000, 1, 16, 2, 2}, {0x80FF, 1, 16, 2, 2},
    {0x8100, 1, 16, 2, 2}, {0x81FF, 1, 16, 2, 2}, {0xA000, 1, 16, 2, 2},
    {0xA0FF, 1, 16, 2, 2}, {0xA1FF, 1, 16, 2, 2},
};
// The code 0 here is a filler: this row is the starting value of the lookup and isn't compared.
constexpr FormatRow kOtherFormat = {0, 1, 8, 1, 1};

}  // namespace

std::string expected_wlk_wave(const Archive& a, size_t i) {
  FormatRow row = kOtherFormat;
  for (const auto& f : kFormats) {
    // Only the low 16 bits of the type choose the row, so 0x18000 counts as 0x8000. Code 0x4000 at
    // 22050 Hz gives two 8-bit channels and 44100 bytes per second.
    if (f.code == (a.type[i] & 0xFFFF)) row = f;
  }
  return wave_header(row.channels, a.hz[i], a.hz[i] * row.rate_factor,
                     row.align, row.bits, a.length[i]) +
         entry_bytes(a.bytes, a.start[i], a.length[i]);
}

std::string expected_dat_wave(const Archive& a, size_t i) {
  // The header is the same for every DAT entry but for the length; 22050 is 11025 samples of 2
  // bytes. The entry's own type and rate play no part.
  return wave_header(1, 11025, 22050, 2, 16, a.length[i]) +
         entry_bytes(a.bytes, a.start[i], a.length[i]);
}

std::string expected_mlk(const Archive& a, size_t i) {
  return entry_bytes(a.bytes, a.start[i], a.length[i]);
}

std::string out_name(const std::string& base, size_t index, bool numbered,
                     const std::string& ext) {
  if (!numbered) return base + ext;
  char num[16];
  // Three digits are a minimum: index 7 gives "007", and 1000 keeps all four digits.
  std::snprintf(num, sizeof num, "%03zu", index);
  return base + num + ext;
}

std::string counters(const std::vector<unsigned>& numbers) {
  std::string s;
  for (unsigned n : numbers) s += text::counter(n);
  return s;
}

std::string counters_upto(unsigned n) {
  std::string s;
  for (unsigned i = 1; i <= n; ++i) s += text::counter(i);
  return s;
}

Split expected_split(const Archive& a, Kind kind, const std::string& base,
                     const std::string& dir) {
  Split s;
  const size_t count = a.start.size();
  for (size_t i = 0; i < count; ++i) {
    // A skipped entry still uses up its index and counter. If the second of three WLK entries is
    // empty, the names carry 000 and 002 and the counters are 1 and 3. Empty MLK and DAT entries
    // still get a file.
    if (kind == Kind::wlk && a.length[i] == 0) continue;
    std::string name =
        out_name(base, i, count != 1, kind == Kind::mlk ? ".mid" : ".wav");
    std::string bytes = kind == Kind::wlk   ? expected_wlk_wave(a, i)
                        : kind == Kind::dat ? expected_dat_wave(a, i)
                                            : expected_mlk(a, i);
    // `dir` is joined as it is, so it must be empty or end in "/" to match the keys that snapshot
    // makes.
    s.files[dir + name] = file_node(std::move(bytes));
    s.counters += text::counter(static_cast<unsigned>(i + 1));
    s.names.push_back(name);
  }
  return s;
}

Archive make_archive(Kind kind, const std::vector<Entry>& entries) {
  switch (kind) {
    case Kind::wlk:
      return make_wlk(entries);
    case Kind::mlk:
      return make_mlk(entries);
    case Kind::dat:
      return make_dat(entries);
  }
  return {};
}

std::string kind_message(Kind kind) {
  switch (kind) {
    case Kind::wlk:
      return text::kind_wlk();
    case Kind::mlk:
      return text::kind_mlk();
    case Kind::dat:
      return text::kind_dat();
  }
  return {};
}

Tree with(Tree base, const Tree& extra) {
  // `base` is the function's own copy, so a tree taken before a run can be reused afterwards.
  for (const auto& [k, v] : extra) base[k] = v;
  return base;
}

// ---------------------------------------------------------------------------

void write_file(const fs::path& p, const std::string& bytes) {
  std::ofstream f(p, std::ios::binary | std::ios::trunc);
  f.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  // A stream that failed to open stays failed through the write, so this one test covers both.
  if (!f) throw std::runtime_error("cannot write fixture " + p.string());
}

fs::path as_stored(const fs::path& p) {
  // An existing path is returned unchanged, and so is one whose parent isn't a directory; the
  // upper-case name is a fallback, and nothing here checks that it exists.
  if (!dos_tool() || fs::exists(p) || !fs::is_directory(p.parent_path())) return p;
  std::string upper = p.filename().string();
  for (char& c : upper) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  }
  return p.parent_path() / upper;
}

std::string read_file(const fs::path& given) {
  const fs::path p = as_stored(given);
  std::ifstream f(p, std::ios::binary);
  if (!f) throw std::runtime_error("cannot read " + p.string());
  return std::string(std::istreambuf_iterator<char>(f), {});
}

Tree snapshot(const fs::path& root) {
  Tree t;
  for (auto it = fs::recursive_directory_iterator(root);
       it != fs::recursive_directory_iterator(); ++it) {
    const fs::path& p = it->path();
    std::string rel = p.lexically_relative(root).generic_string();
    // Looks at the link itself, not its target, so a dangling link is recorded too and a link to a
    // directory is not taken for one.
    auto st = fs::symlink_status(p);
    Node n;
    if (fs::is_symlink(st)) {
      n = {Node::symlink, fs::read_symlink(p).string()};
    } else if (fs::is_directory(st)) {
      n = {Node::dir, ""};
    } else if (fs::is_regular_file(st)) {
      n = {Node::file, read_file(p)};
    } else {
      n = {Node::other, ""};
    }
    t[rel] = n;
  }
  return t;
}

namespace {
Tree upper_case_names(const Tree& t) {
  Tree u;
  for (const auto& [path, node] : t) {
    std::string name = path;
    for (char& c : name) {
      if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    }
    // Names that differ only in case fall together here, and the one later in map order wins.
    u[name] = node;
  }
  return u;
}
}  // namespace

::testing::AssertionResult same_tree(const char* expected_expr,
                                     const char* actual_expr,
                                     const Tree& expected_given,
                                     const Tree& actual_given) {
  // Both sides are folded, since fixtures written by the test keep their lower-case names while
  // files made by the tool don't.
  const Tree expected = dos_tool() ? upper_case_names(expected_given) : expected_given;
  const Tree actual = dos_tool() ? upper_case_names(actual_given) : actual_given;
  if (expected == actual) return ::testing::AssertionSuccess();
  // Indexed by Node::Kind, so the order must follow that enum.
  static const char* kinds[] = {"file", "directory", "symlink", "other"};
  auto f = ::testing::AssertionFailure();
  f << actual_expr << " differs from " << expected_expr << ":";
  for (const auto& [path, node] : expected) {
    auto it = actual.find(path);
    if (it == actual.end()) {
      f << "\n  missing " << kinds[node.kind] << ": " << path;
    } else if (it->second.kind != node.kind) {
      f << "\n  " << path << ": expected a " << kinds[node.kind] << ", found a "
        << kinds[it->second.kind];
    } else if (it->second.bytes != node.bytes) {
      f << "\n  " << path << ": content differs, "
        << describe_difference(node.bytes, it->second.bytes);
    }
  }
  // The first loop starts from the expected nodes and can't see extra ones, so a second pass looks
  // for them.
  for (const auto& [path, node] : actual) {
    if (!expected.count(path)) {
      f << "\n  unexpected " << kinds[node.kind] << ": " << path << " ("
        << node.bytes.size() << " bytes)";
    }
  }
  return f;
}

// ---------------------------------------------------------------------------

void ToolTest::SetUp() {
  const char* tmp = std::getenv("TMPDIR");
  std::string tmpl =
      std::string(tmp != nullptr && *tmp != '\0' ? tmp : "/tmp") +
      "/wmdsplit-e2e-XXXXXX";
  // mkdtemp replaces the X's within the string's own buffer, so `tmpl` holds the real name
  // afterwards.
  if (mkdtemp(tmpl.data()) == nullptr) {
    throw std::runtime_error("mkdtemp failed");
  }
  // Resolves symlinks in the temporary path. tool_path compares paths as text, so the root and the
  // paths below it must be in the same form.
  root_ = fs::canonical(tmpl);
  // A DOS tool sees this directory as drive C:.
  if (dos_tool()) setenv(kDosRoot, root_.c_str(), 1);
}

void ToolTest::TearDown() {
  std::error_code ec;
  // This overload reports errors through `ec` instead of throwing, so a failed clean-up doesn't
  // fail the test.
  fs::remove_all(root_, ec);
}

fs::path ToolTest::at(const std::string& rel) {
  // `rel` must be relative: an absolute path would replace root_ in the join and lead outside the
  // test's directory.
  fs::path p = root_ / rel;
  fs::create_directories(p.parent_path());
  return p;
}

fs::path ToolTest::put(const std::string& rel, const std::string& bytes) {
  fs::path p = at(rel);
  write_file(p, bytes);
  return p;
}

RunResult ToolTest::run_args(const std::vector<std::string>& args,
                             const fs::path& cwd, const std::string& input) {
  return run_tool(args, input, cwd);
}

RunResult ToolTest::run_typed(const std::string& input, const fs::path& cwd) {
  return run_tool({}, input, cwd);
}

void ToolTest::expect_outcome(const RunResult& r, const std::string& out,
                              int status, const Tree& expected) {
  expect_run(r, out, status);
  EXPECT_PRED_FORMAT2(same_tree, expected, snapshot(root_));
}

void ToolTest::expect_complete_split(const std::string& file, const Archive& a,
                                     Kind kind, const std::string& base) {
  put(file, a.bytes);
  // Taken after the archive is written and before the run, so the expected tree includes the
  // archive and a tool that changes or deletes it fails the check.
  Tree before = snapshot(root_);
  RunResult r = run_args({tool_path(root_ / file)}, root_);
  // "sub/a.wlk" gives "sub/" and "a.wlk" gives an empty string, so the output keys name files
  // beside the archive.
  std::string dir = fs::path(file).parent_path().generic_string();
  if (!dir.empty()) dir += "/";
  Split s = expected_split(a, kind, base, dir);
  expect_outcome(r,
                 text::banner() + kind_message(kind) +
                     text::count_line(static_cast<unsigned>(a.start.size())) +
                     text::progress_header() + s.counters + text::end_message(),
                 0, with(before, s.files));
}

void ToolTest::expect_format_refused(const std::string& file,
                                     const std::string& bytes, Kind kind) {
  put(file, bytes);
  Tree before = snapshot(root_);
  RunResult r = run_args({tool_path(root_ / file)}, root_);
  // The tree must equal the one from before the run, so even an empty output file left behind
  // fails the test.
  expect_outcome(r, text::banner() + kind_message(kind) + text::bad_kind(), 255,
                 before);
}

}  // namespace e2e
