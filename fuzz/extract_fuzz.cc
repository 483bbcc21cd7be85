// A whole run of the tool on an arbitrary archive, in a scratch directory on
// the real file system. The input is
//   [0] bit 0: argument mode; bit 1: the archive named by its bare name
//       rather than its absolute path (argument mode)
//   [1] the kind letter, the third byte from the end of the archive's name
//   [2] length of the name's stem, 0 to 15 (the base-name rule depends on it)
//   [3] room on the disk: below 0x80 a roomy disk (the platform's own output
//       files, fast copy paths included), otherwise (low 7 bits) × 61 bytes,
//       so that it fills up part-way through a file
//   [4] n, then n bytes typed at the base-name prompt (interactive mode)
//   the rest: the archive, whose entry lengths are capped before the run
//       (at most kEntryCap each, kDataBudget in all) so that every run stays
//       small while entries still reach the sizes of the fast paths
// After each run: the exit status and the last message are the ones the
// disk's room allows (a run whose files all fit must end with 0 and the end
// message), nothing was made outside the scratch directory, every file in it
// is the archive or an output name the naming rule allows, the files are
// those of the entries that fitted, and every output file is complete: a
// WAVE header whose sizes agree with the file's length, followed by the
// entry's bytes.
#include <stdlib.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <string>

#include "layout_oracle.h"
#include "run/run.h"
#include "scratch_platform.h"

namespace {

namespace fs = std::filesystem;
using wmd::fuzz::Layout;

// Entry lengths are capped so that an archive of 999 entries of 4 GiB each
// can't fill the machine; an entry can still be larger than the 64 KiB from
// which the platform copies directly.
constexpr uint32_t kEntryCap = 160 * 1024;
constexpr uint32_t kDataBudget = 320 * 1024;
constexpr size_t kRoomStep = 61;

// The exit statuses and texts a run must end with, written out here as the
// Shift JIS bytes they are, not taken from the tool.
constexpr int kStatusOk = 0;
constexpr int kStatusFailed = 255;
// ファイルが見つかりません。
constexpr char kNotFound[] =
    "\x83\x74\x83\x40\x83\x43\x83\x8b\x82\xaa\x8c\xa9\x82\xc2\x82\xa9\x82\xe8\x82\xdc"
    "\x82\xb9\x82\xf1\x81\x42";
// ファイル形式が判断できません。
constexpr char kUnknownKind[] =
    "\x83\x74\x83\x40\x83\x43\x83\x8b\x8c\x60\x8e\xae\x82\xaa\x94\xbb\x92\x66\x82\xc5"
    "\x82\xab\x82\xdc\x82\xb9\x82\xf1\x81\x42";
// ファイルが作成できません。
constexpr char kCannotCreate[] =
    "\x83\x74\x83\x40\x83\x43\x83\x8b\x82\xaa\x8d\xec\x90\xac\x82\xc5\x82\xab\x82\xdc"
    "\x82\xb9\x82\xf1\x81\x42";
// \n\n処理は終了しました。\n
constexpr char kEndMessage[] =
    "\n\n\x8f\x88\x97\x9d\x82\xcd\x8f\x49\x97\xb9\x82\xb5\x82\xdc\x82\xb5\x82\xbd\x81\x42\n";
// ファイル数： N\n
constexpr char kCountLine[] = "\x83\x74\x83\x40\x83\x43\x83\x8b\x90\x94\x81\x46 %u\n";
constexpr size_t kHeaderBytes = 5;
constexpr char kStemAlphabet[] = "SOUNDTRACKABCDEF";
// The longest archive path Linux opens: PATH_MAX less its NUL.
constexpr size_t kPathMax = 4095;

[[noreturn]] void fault(const std::string& what) {
  std::fprintf(stderr, "extract_fuzz: %s\n", what.c_str());
  std::abort();
}

struct Scratch {
  fs::path root;     // holds nothing but dir
  fs::path dir;      // where the archive lies and the run happens
  fs::path home;     // the fuzzer's own working directory, restored after each run
};

// Made afresh for every run and removed after it, so that nothing is left
// behind and no run sees another's files.
Scratch& scratch() {
  static Scratch s;
  return s;
}

void make_scratch() {
  const char* tmp = std::getenv("TMPDIR");
  std::string tmpl = std::string(tmp != nullptr && *tmp != '\0' ? tmp : "/tmp") +
                     "/wmdsplit-fuzz-XXXXXX";
  if (mkdtemp(tmpl.data()) == nullptr) fault("no scratch directory");
  Scratch& s = scratch();
  s.root = fs::canonical(tmpl);
  s.dir = s.root / "scratch";
  s.home = fs::current_path();
  fs::create_directory(s.dir);
}

void remove_scratch() {
  fs::current_path(scratch().home);
  fs::remove_all(scratch().root);
}

struct Case {
  bool argument_mode;
  bool bare_name;
  uint8_t letter;
  std::string name;
  size_t room;
  std::string typed;  // after the path line, interactive mode only
  std::string bytes;  // the archive as written, lengths capped
  const uint8_t* archive;
  size_t archive_size;
};

bool is_space(char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

bool parse(const uint8_t* data, size_t size, Case* c) {
  if (size < kHeaderBytes) return false;
  c->argument_mode = (data[0] & 1) != 0;
  c->bare_name = (data[0] & 2) != 0;
  // A name can hold neither a NUL nor, inside it, a separator; a name typed
  // at the prompt ends at white space.
  const bool untypable = !c->argument_mode && is_space(static_cast<char>(data[1]));
  c->letter = data[1] == 0 || data[1] == '/' || untypable ? 'x' : data[1];
  c->name = std::string(kStemAlphabet, data[2] % 16) + "." + static_cast<char>(c->letter) + "LK";
  c->room = data[3] < 0x80 ? wmd::fuzz::ScratchPlatform::kUnlimited
                           : (data[3] & 0x7F) * kRoomStep;
  const size_t typed = data[4];
  if (size < kHeaderBytes + typed) return false;
  c->typed.assign(reinterpret_cast<const char*>(data + kHeaderBytes), typed);
  // A separator typed into the base name would be the user's own choice of
  // another directory, not the tool's doing.
  for (char& ch : c->typed)
    if (ch == '/') ch = '_';
  c->bytes.assign(reinterpret_cast<const char*>(data + kHeaderBytes + typed),
                  size - kHeaderBytes - typed);
  c->archive = reinterpret_cast<const uint8_t*>(c->bytes.data());
  c->archive_size = c->bytes.size();
  return true;
}

// Rewrites every length field of the archive's directory, as the kind letter
// makes the tool read it, within the caps. No length field lies where the
// layout or the count is decided, so the archive stays of its kind.
void cap_lengths(Case* c) {
  wmd::fuzz::Layout layout;
  if (!wmd::fuzz::oracle_layout(c->letter, c->archive, c->archive_size, &layout)) return;
  const wmd::fuzz::OracleDirectory dir =
      wmd::fuzz::oracle_read(c->archive, c->archive_size, layout);
  uint32_t budget = kDataBudget;
  for (const auto& e : dir.entries) {
    const uint32_t length = std::min({e.length, kEntryCap, budget});
    budget -= length;
    for (size_t i = 0; i < 4; ++i)
      c->bytes[e.length_at + i] = static_cast<char>((length >> (8 * i)) & 0xFF);
  }
}

// What a "%Ns" read of the typed text leaves in a C text buffer: leading
// white space skipped, at most width bytes of one word, ending at a NUL.
std::string typed_word(const std::string& typed, size_t width) {
  size_t i = 0;
  while (i < typed.size() && is_space(typed[i])) ++i;
  std::string word;
  while (i < typed.size() && !is_space(typed[i]) && word.size() < width) word += typed[i++];
  return word.substr(0, word.find('\0'));
}

std::string base_name(const Case& c, uint32_t count) {
  if (!c.argument_mode) return typed_word(c.typed, count == 1 ? 8 : 5);
  const size_t n = c.name.size();
  // The base name buffer holds 14 bytes: a longer name of a one-entry
  // archive is cut there.
  if (count == 1 || n <= 9) return c.name.substr(0, std::min<size_t>(n - 4, 14));
  return c.name.substr(0, 5);
}

void put16(std::string& s, uint32_t v) {
  s += static_cast<char>(v & 0xFF);
  s += static_cast<char>((v >> 8) & 0xFF);
}
void put32(std::string& s, uint32_t v) {
  put16(s, v & 0xFFFF);
  put16(s, v >> 16);
}

// Channels, bits, block align and rate factor of a WLK sample-format code.
struct Format {
  uint16_t channels, bits, align, factor;
};
Format wlk_format(uint32_t code) {
  switch (code) {
    case 0x4000: return {2, 8, 2, 2};
    case 0x8000: case 0x80FF: case 0x8100: case 0x81FF:
    case 0xA000: case 0xA0FF: case 0xA1FF: return {1, 16, 2, 2};
    default: return {1, 8, 1, 1};
  }
}

std::string expected_file(const Case& c, Layout layout, const wmd::fuzz::OracleEntry& e) {
  std::string s;
  if (layout != Layout::mlk) {
    const bool dat = layout == Layout::dat;
    const Format f = dat ? Format{1, 16, 2, 2} : wlk_format(e.type);
    const uint32_t rate = dat ? 11025 : e.hz;
    s += "RIFF";
    put32(s, e.length + 36u);
    s += "WAVEfmt ";
    put32(s, 16);
    put16(s, 1);
    put16(s, f.channels);
    put32(s, rate);
    put32(s, rate * f.factor);
    put16(s, f.align);
    put16(s, f.bits);
    s += "data";
    put32(s, e.length);
  }
  for (uint64_t i = 0; i < e.length; ++i) {
    const uint64_t at = uint64_t{e.start} + i;
    s += at < c.archive_size ? static_cast<char>(c.archive[at]) : '\xFF';
  }
  return s;
}

std::string read_file(const fs::path& p) {
  std::ifstream f(p, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(f), {});
}

uint32_t u32_at(const std::string& s, size_t at) {
  uint32_t v = 0;
  for (size_t i = 0; i < 4; ++i) v |= static_cast<uint32_t>(static_cast<uint8_t>(s[at + i])) << (8 * i);
  return v;
}

// The sizes a WAVE file states must agree with its length.
void check_wave_sizes(const std::string& name, const std::string& bytes) {
  if (bytes.size() < 44 || bytes.compare(0, 4, "RIFF") != 0 || bytes.compare(36, 4, "data") != 0)
    fault(name + ": no WAVE header");
  if (u32_at(bytes, 4) != static_cast<uint32_t>(bytes.size() - 8)) fault(name + ": RIFF size");
  if (u32_at(bytes, 40) != static_cast<uint32_t>(bytes.size() - 44)) fault(name + ": data size");
}

bool ends_with(const std::string& s, const char* tail) {
  const size_t n = std::strlen(tail);
  return s.size() >= n && s.compare(s.size() - n, n, tail) == 0;
}

std::set<std::string> names_in(const fs::path& dir) {
  std::set<std::string> names;
  for (const auto& e : fs::directory_iterator(dir)) names.insert(e.path().filename().string());
  return names;
}

void check_refused(const std::string& out, int status, const std::set<std::string>& files,
                   const Case& c, const char* message) {
  if (status != kStatusFailed || !ends_with(out, message)) fault("refusal not reported");
  if (files != std::set<std::string>{c.name}) fault("files written for a refused archive");
}

// The index of the first entry whose file no longer fits in the room, or the
// count when all of them fit: every byte of every file counts against it.
uint32_t first_not_fitting(const Case& c, Layout layout, const wmd::fuzz::OracleDirectory& dir) {
  if (c.room == wmd::fuzz::ScratchPlatform::kUnlimited) return dir.count;
  const bool wlk = layout != Layout::mlk && layout != Layout::dat;
  uint64_t used = 0;
  for (uint32_t i = 0; i < dir.count; ++i) {
    const auto& e = dir.entries[i];
    if (wlk && e.length == 0) continue;
    used += (layout == Layout::mlk ? 0u : 44u) + uint64_t{e.length};
    if (used > c.room) return i;
  }
  return dir.count;
}

void check_run(const Case& c, const std::string& path, const std::string& out, int status) {
  if (status != kStatusOk && status != kStatusFailed) fault("exit status");
  if (fs::current_path() != scratch().dir) fault("the run left another directory current");
  if (names_in(scratch().root) != std::set<std::string>{"scratch"})
    fault("a file was made outside the scratch directory");
  const std::set<std::string> files = names_in(scratch().dir);
  if (!files.count(c.name)) fault("the archive is gone");
  if (path.size() > kPathMax) return check_refused(out, status, files, c, kNotFound);

  Layout layout;
  if (!wmd::fuzz::oracle_layout(c.letter, c.archive, c.archive_size, &layout))
    return check_refused(out, status, files, c, kUnknownKind);
  const wmd::fuzz::OracleDirectory dir = wmd::fuzz::oracle_read(c.archive, c.archive_size, layout);
  if (!dir.readable) return check_refused(out, status, files, c, kUnknownKind);

  // Nothing else can fail: a run whose files all fit must be complete.
  const uint32_t failing = first_not_fitting(c, layout, dir);
  const bool complete = failing == dir.count;
  if (status != (complete ? kStatusOk : kStatusFailed))
    fault(complete ? "a run whose files all fit did not end with 0"
                   : "a run that ran out of room did not end with 255");
  if (!ends_with(out, complete ? kEndMessage : kCannotCreate))
    fault("the last message doesn't match the exit status");

  char count_line[64];
  std::snprintf(count_line, sizeof count_line, kCountLine, static_cast<unsigned>(dir.count));
  if (out.find(count_line) == std::string::npos) fault("no count line, or the wrong count");

  const std::string base = base_name(c, dir.count);
  const char* ext = layout == Layout::mlk ? ".mid" : ".wav";
  size_t expected_outputs = 0;
  for (uint32_t i = 0; i < dir.count; ++i) {
    const auto& e = dir.entries[i];
    const bool wlk = layout != Layout::mlk && layout != Layout::dat;
    if (wlk && e.length == 0) continue;
    char number[16] = "";
    if (dir.count != 1) std::snprintf(number, sizeof number, "%03u", i);
    const std::string name = base + number + ext;
    if (i >= failing) {
      if (files.count(name)) fault(name + " is there though it did not fit");
      continue;
    }
    if (!files.count(name)) fault(name + " is missing though it fitted");
    ++expected_outputs;
    const std::string bytes = read_file(scratch().dir / name);
    if (layout != Layout::mlk) check_wave_sizes(name, bytes);
    // Sizes first: an entry may claim gigabytes that were never written.
    if (bytes.size() != (layout == Layout::mlk ? 0u : 44u) + uint64_t{e.length})
      fault(name + " is not the entry's size");
    if (bytes != expected_file(c, layout, e)) fault(name + " is not the entry");
  }
  // Besides the archive, only the names counted above may be there.
  if (files.size() - 1 != expected_outputs) fault("a file the naming rule doesn't allow");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  Case c;
  if (!parse(data, size, &c)) return 0;
  cap_lengths(&c);
  make_scratch();
  const Scratch& s = scratch();
  {
    std::ofstream f(s.dir / c.name, std::ios::binary);
    f.write(reinterpret_cast<const char*>(c.archive), static_cast<std::streamsize>(c.archive_size));
  }
  fs::current_path(s.dir);
  const std::string input = c.argument_mode ? "" : c.name + "\n" + c.typed;
  wmd::fuzz::ScratchPlatform sys(input, c.room);
  // Typed at the prompt, the path is the bare name.
  const std::string path =
      c.argument_mode && !c.bare_name ? (s.dir / c.name).string() : c.name;
  const int status = wmd::run(c.argument_mode ? path.c_str() : nullptr, sys);
  check_run(c, path, sys.memory_console().output, status);
  remove_scratch();
  return 0;
}
