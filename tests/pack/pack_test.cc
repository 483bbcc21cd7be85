// wmdpack end to end, beside wmdsplit: random archives of every layout split
// and packed back byte for byte, one entry replaced, new archives from the
// split files, every refusal leaving OUT absent and ARCHIVE as it was, and
// an interrupt that takes the temporary file with it.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "support/archive_builder.h"

namespace {

namespace fs = std::filesystem;
namespace ab = archive_builder;
using Bytes = std::vector<uint8_t>;

// What one finished child process left behind, as run() gathers it.
struct Outcome {
  // An exit with 1 gives 1, and a death by SIGINT gives -SIGINT, so the two can't be mixed up. 127
  // means the child never got as far as the program.
  int status = -1;     // exit status, or -signal
  std::string errors;  // standard error
};

// Runs program with args in dir, in the C locale unless lang says another;
// until_killed, when given, is polled and the child gets SIGINT once it holds.
Outcome run(const char* program, const std::vector<std::string>& args, const fs::path& dir,
        const char* lang = "C", std::function<bool()> until_killed = nullptr) {
  // The leading dot keeps this file out of files_in(). The path has to be absolute, since the
  // child opens it after changing directory.
  const fs::path err = dir / ".stderr";
  pid_t pid = fork();
  if (pid == 0) {
    // _exit, not exit: the child is a copy of the test process and must not run its exit handlers
    // or flush its buffered output a second time.
    if (chdir(dir.c_str()) != 0) _exit(127);
    int fd = open(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    dup2(fd, 2);
    // Standard output is thrown away; the tests judge by the status, standard error and the files.
    int null = open("/dev/null", O_WRONLY);
    dup2(null, 1);
    // LC_ALL outranks LANG and the other LC_ variables, so setting both shuts out the locale the
    // tests were started in.
    setenv("LANG", lang, 1);
    setenv("LC_ALL", lang, 1);
    // execv wants non-const pointers ended by a null one. They point into args, which stays alive
    // until the program replaces the child.
    std::vector<char*> argv = {const_cast<char*>(program)};
    for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    execv(program, argv.data());
    // Reached just when execv failed, for example because the program isn't there.
    _exit(127);
  }
  int status = 0;
  bool signalled = false;
  while (until_killed && !signalled) {
    // WNOHANG returns 0 at once while the child still runs. A match means it ended before the
    // condition held, and its status is then already collected.
    if (waitpid(pid, &status, WNOHANG) == pid) break;
    if (until_killed()) {
      // The child has not been waited for yet, so even if it ended a moment ago its pid can't
      // belong to another process.
      kill(pid, SIGINT);
      signalled = true;
    }
    std::this_thread::sleep_for(std::chrono::microseconds(200));
  }
  // Skipped when the loop above already reaped the child, as a second wait would find nothing to
  // wait for.
  if (!until_killed || signalled) waitpid(pid, &status, 0);
  Outcome r;
  r.status = WIFEXITED(status) ? WEXITSTATUS(status) : -WTERMSIG(status);
  // Read after the child has ended, so the text is complete.
  std::ifstream in(err, std::ios::binary);
  r.errors.assign(std::istreambuf_iterator<char>(in), {});
  // Tests that count what is in the directory would otherwise find this file too.
  fs::remove(err);
  return r;
}

// For runs that are left to finish by themselves.
Outcome pack(const std::vector<std::string>& args, const fs::path& dir, const char* lang = "C") {
  return run(WMDPACK_BIN, args, dir, lang);
}

// The program runs in the archive's own directory with the bare file name, so its files land
// beside the archive, where files_in() looks. A failed ASSERT leaves this function alone, not the
// test that called it; hence the ASSERT_NO_FATAL_FAILURE around the calls.
void split(const fs::path& archive) {
  const Outcome r = run(WMDSPLIT_BIN, {archive.filename().string()}, archive.parent_path());
  ASSERT_EQ(r.status, 0) << archive;
}

// A file that can't be opened reads as empty, so a missing output shows up as a failed comparison
// with the expected bytes.
Bytes read(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  return Bytes(std::istreambuf_iterator<char>(in), {});
}

// Replaces whatever the file held before.
void write(const fs::path& p, const Bytes& b) {
  std::ofstream out(p, std::ios::binary);
  out.write(reinterpret_cast<const char*>(b.data()), static_cast<std::streamsize>(b.size()));
}

// The files wmdsplit wrote in dir, by name, the archive and stderr left out.
std::map<std::string, Bytes> files_in(const fs::path& dir, const std::string& except) {
  // The map sorts by name, and with three-digit numbers that is entry order: BGM002.wav comes
  // before BGM010.wav. The tests rely on it when they pack the files again.
  std::map<std::string, Bytes> files;
  for (const auto& e : fs::directory_iterator(dir)) {
    const std::string name = e.path().filename().string();
    // An empty except leaves nothing out, since no file name is empty; the refusal tests use that
    // to watch the archive as well.
    if (name != except && name[0] != '.' && e.is_regular_file()) files[name] = read(e.path());
  }
  return files;
}

// Builds the plain 44-byte header and puts the samples behind it. Other tests patch it by offset:
// the fmt length is at 16, the format tag at 20, the block align at 32, the data length at 40.
Bytes wave(uint16_t channels, uint16_t bits, uint32_t rate, const Bytes& samples) {
  Bytes b = {'R', 'I', 'F', 'F'};
  // Low byte first, as RIFF stores numbers; u32 sends its low half first for the same reason.
  auto u16 = [&](uint32_t v) { b.push_back(uint8_t(v)); b.push_back(uint8_t(v >> 8)); };
  auto u32 = [&](uint32_t v) { u16(v & 0xFFFF); u16(v >> 16); };
  auto tag = [&](const char* t) { b.insert(b.end(), t, t + 4); };
  // The RIFF length leaves out its own 8 bytes of tag and length: 44 - 8 = 36, plus the samples.
  u32(static_cast<uint32_t>(36 + samples.size()));
  tag("WAVE");
  tag("fmt ");
  u32(16);
  u16(1);
  u16(channels);
  u32(rate);
  // For 22050 Hz, 1 channel and 16 bits this is 22050 * 16 / 8 = 44100 bytes a second, and the
  // block align below is 2.
  u32(rate * channels * bits / 8);
  u16(channels * bits / 8);
  u16(bits);
  tag("data");
  u32(static_cast<uint32_t>(samples.size()));
  b.insert(b.end(), samples.begin(), samples.end());
  return b;
}

// A Standard MIDI File of one track, its notes from the generator.
Bytes midi(std::mt19937& rng) {
  // A note takes 8 bytes, 4 to switch it on and 4 to switch it off, so 1 to 20 notes make a track
  // of 8 to 160 bytes. The % 128 keeps data bytes below 0x80, where status bytes begin.
  Bytes track;
  const int notes = 1 + static_cast<int>(rng() % 20);
  for (int i = 0; i < notes; ++i) {
    track.insert(track.end(), {0x00, 0x90, uint8_t(rng() % 128), uint8_t(rng() % 128)});
    track.insert(track.end(), {0x10, 0x80, uint8_t(rng() % 128), 0x00});
  }
  // The last two zeros are the high half of the track's 4-byte length, high byte first. The two
  // lines below add the low half, which is plenty for 160 bytes.
  Bytes b = {'M', 'T', 'h', 'd', 0, 0, 0, 6, 0, 0, 0, 1, 0, 96, 'M', 'T', 'r', 'k', 0, 0};
  b.push_back(uint8_t(track.size() >> 8));
  b.push_back(uint8_t(track.size()));
  b.insert(b.end(), track.begin(), track.end());
  return b;
}

// Takes one draw from the generator for each byte, so n also decides what later draws give.
Bytes noise(std::mt19937& rng, size_t n) {
  Bytes b(n);
  for (uint8_t& x : b) x = static_cast<uint8_t>(rng());
  return b;
}

// One archive layout to try. The kind and layout are told apart by address, so they must point at
// the wmd constants themselves and not at copies.
struct LayoutCase {
  const char* name;
  const wmd::ArchiveKind* kind;
  const wmd::ArchiveLayout* layout;
  const char* file;  // the archive's name
};

// The file names matter: the programs tell the kind from them. One is in lower case so that both
// cases are tried.
const LayoutCase kLayouts[] = {
    {"plain WLK", &wmd::kWlk, &wmd::kPlainWlk, "BGM.WLK"},
    {"signed WLK", &wmd::kWlk, &wmd::kSignedWlk, "VOICES.WLK"},
    {"extended WLK", &wmd::kWlk, &wmd::kExtendedWlk, "se.wlk"},
    {"MLK", &wmd::kMlk, &wmd::kMlkLayout, "SONGS.MLK"},
    {"DAT", &wmd::kDat, &wmd::kDatLayout, "VOICE.DAT"},
};

// A random archive: entries of every format the kind knows, some empty,
// some sharing another's data, with junk between entries and after them.
ab::Built random_archive(const LayoutCase& c, std::mt19937& rng, uint32_t count) {
  std::vector<ab::Entry> entries;
  const uint32_t codes[] = {0x0000, 0x4000, 0x8000, 0x80FF, 0xA1FF, 0x1234};
  const uint32_t rates[] = {11025, 22050, 44100, 8000};
  for (uint32_t i = 0; i < count; ++i) {
    ab::Entry e;
    if (c.kind == &wmd::kMlk) {
      e.data = midi(rng);
    } else {
      // About one entry in seven is empty on purpose. The rest have an even length up to 598, so
      // 16-bit samples and 8-bit stereo pairs are never cut in half.
      const size_t n = rng() % 7 == 0 ? 0 : 2 * (rng() % 300);
      e.data = noise(rng, n);
      e.type = c.kind == &wmd::kWlk ? codes[rng() % 6] : rng() % 5;
      e.sample_rate = rates[rng() % 4];
    }
    entries.push_back(e);
  }
  ab::Built a = ab::archive(*c.kind, *c.layout, entries);
  // Junk between the directory and the data is not possible with the
  // builder's placement, so add it after, and let one entry share another's.
  const Bytes tail = noise(rng, rng() % 50);
  // Up to 49 bytes that no entry points to; packing has to carry them over for the archives to
  // match.
  a.bytes.insert(a.bytes.end(), tail.begin(), tail.end());
  // The last record becomes a copy of the one before it. With 3 entries, records 1 and 2 then name
  // the same data, and the bytes first laid down for entry 2 belong to no record.
  if (count >= 3) {
    ab::Record& twin = a.records[count - 1];
    twin = a.records[count - 2];
    a.bytes = [&] {
      Bytes b = a.bytes;
      // The number of records hasn't changed, so the new directory is as long as the old one and
      // can be laid over it without moving any data.
      const Bytes dir = ab::directory(*c.kind, *c.layout, a.records);
      // The spare bytes of the rewritten directory are the builder's junk again.
      std::copy(dir.begin(), dir.end(), b.begin());
      return b;
    }();
  }
  return a;
}

// Gives each test an empty directory tree of its own and removes it afterwards.
class PackTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The process id and the test's name keep tests that run at the same time apart. A tree left
    // by an earlier process with the same id is cleared first.
    root_ = fs::temp_directory_path() /
            ("wmdpack-test-" + std::to_string(getpid()) + "-" +
             ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(root_);
    fs::create_directories(root_);
  }
  void TearDown() override { fs::remove_all(root_); }
  // Makes the directory if it isn't there yet and returns its path under root_.
  fs::path dir(const std::string& name) {
    fs::create_directories(root_ / name);
    return root_ / name;
  }
  fs::path root_;
};

TEST_F(PackTest, RandomArchivesOfEveryLayoutComeBackByteForByte) {
  // The fixed seed gives the same archives on every run. All rounds draw from this one generator,
  // so an added or removed draw changes everything after it.
  std::mt19937 rng(20261220);
  for (const LayoutCase& c : kLayouts) {
    for (int round = 0; round < 6; ++round) {
      SCOPED_TRACE(std::string(c.name) + ", round " + std::to_string(round));
      // Round 0 forces a single entry, whose file has no number in its name. Later rounds have 1
      // to 14 entries and may hit 1 again, so the code below asks for count, not for the round.
      const uint32_t count = round == 0 ? 1 : 1 + rng() % 14;
      const ab::Built a = random_archive(c, rng, count);
      const fs::path here = dir(std::string(c.name) + std::to_string(round));
      const fs::path archive = here / c.file;
      write(archive, a.bytes);
      ASSERT_NO_FATAL_FAILURE(split(archive));
      const auto split_files = files_in(here, c.file);
      // The rounds share these two outputs. One left from the round before could pass for this
      // round's result.
      fs::remove(root_ / "same.out");
      fs::remove(root_ / "named.out");

      // Every file beside the archive, taken without naming any: the same
      // bytes; with none at all (only empty WLK entries), nothing to do.
      Outcome r = pack({"--base", c.file, "-o", "../same.out"}, here);
      if (split_files.empty()) {
        EXPECT_EQ(r.status, 1);
        EXPECT_FALSE(fs::exists(root_ / "same.out"));
        // The steps below pick one of the split files, and a remainder by a size of zero is
        // undefined.
        continue;
      }
      ASSERT_EQ(r.status, 0) << r.errors;
      EXPECT_EQ(read(root_ / "same.out"), a.bytes);
      // The same with every file named, in upper case.
      std::vector<std::string> args = {"--base", c.file, "-o", "../named.out"};
      for (const auto& [name, bytes] : split_files) {
        std::string upper = name;
        // toupper takes values of unsigned char; a plain char may be negative.
        for (char& ch : upper) ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
        fs::rename(here / name, here / upper);
        args.push_back(upper);
      }
      r = pack(args, here);
      ASSERT_EQ(r.status, 0) << r.errors;
      EXPECT_EQ(read(root_ / "named.out"), a.bytes);
      // The original names come back because the new archive further down is made from them.
      for (const auto& [name, bytes] : split_files) {
        std::string upper = name;
        for (char& ch : upper) ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
        fs::rename(here / upper, here / name);
      }

      // One entry replaced by new data of its format: split again, that
      // entry has the new data and every other file is as it was.
      auto pick = split_files.begin();
      std::advance(pick, static_cast<long>(rng() % split_files.size()));
      Bytes replacement;
      if (c.kind == &wmd::kMlk) {
        replacement = midi(rng);
      } else {
        // The first 44 bytes of the split file keep its channels, bits and rate, so the
        // replacement fits the entry without --take-format.
        Bytes header(pick->second.begin(), pick->second.begin() + 44);
        // Between 2 and 800 bytes, so the entry may shrink, grow or stay as long as it was, but is
        // not empty.
        const Bytes samples = noise(rng, 2 * (1 + rng() % 400));
        replacement = header;
        // Writes both lengths low byte first. For 300 bytes of samples, offset 40 gets 2C 01 00 00
        // (300) and offset 4 gets 50 01 00 00 (336).
        for (int i = 0; i < 4; ++i) {
          replacement[40 + i] = uint8_t(samples.size() >> (8 * i));
          replacement[4 + i] = uint8_t((samples.size() + 36) >> (8 * i));
        }
        replacement.insert(replacement.end(), samples.begin(), samples.end());
      }
      // The name says nothing about an entry, so the number in N=FILE has to choose it.
      write(root_ / "new.bin", replacement);
      const fs::path again = dir(std::string(c.name) + std::to_string(round) + "-changed");
      // The last 7 characters are the number and the extension: BGM012.wav gives 012, and stoi
      // makes it 12. A lone entry has no number in its name and is entry 0.
      const std::string entry =
          count == 1 ? "0" : std::to_string(std::stoi(pick->first.substr(pick->first.size() - 7, 3)));
      r = pack({"--base", (here / c.file).string(), "-o", (again / c.file).string(),
                entry + "=" + (root_ / "new.bin").string()},
               root_);
      ASSERT_EQ(r.status, 0) << r.errors;
      ASSERT_NO_FATAL_FAILURE(split(again / c.file));
      auto changed = files_in(again, c.file);
      EXPECT_EQ(changed[pick->first], replacement) << pick->first;
      // With the old bytes put back, one comparison covers the rest: no file changed, went missing
      // or was added. That includes an entry that shared its data with the replaced one, which
      // must keep the old data.
      changed[pick->first] = pick->second;
      EXPECT_EQ(changed, split_files);

      // A new archive from the split files, in order: split, the same files.
      std::vector<std::string> in_order;
      // Entries that got no file are absent here, so the new archive may number its entries
      // differently: files 000 and 002 become 000 and 001.
      for (const auto& [name, bytes] : split_files) in_order.push_back((here / name).string());
      const fs::path fresh = dir(std::string(c.name) + std::to_string(round) + "-new");
      std::vector<std::string> make = {"-o", (fresh / c.file).string()};
      // The name tells that it is a WLK, not that it is to be signed.
      if (c.layout == &wmd::kSignedWlk) make.push_back("--signed");
      make.insert(make.end(), in_order.begin(), in_order.end());
      r = pack(make, root_);
      ASSERT_EQ(r.status, 0) << r.errors;
      ASSERT_NO_FATAL_FAILURE(split(fresh / c.file));
      // The names may differ after the renumbering, so just the contents are compared, in entry
      // order.
      std::vector<Bytes> before, after;
      for (const auto& [name, bytes] : split_files) before.push_back(bytes);
      for (const auto& [name, bytes] : files_in(fresh, c.file)) after.push_back(bytes);
      EXPECT_EQ(after, before);
      if (c.layout == &wmd::kSignedWlk) {
        const Bytes made = read(fresh / c.file);
        EXPECT_TRUE(made.size() >= 3 && made[0] == 'W' && made[1] == 'L' && made[2] == 'K');
      }
    }
  }
}

// A plain WLK of 13 entries of 22050 Hz 16-bit mono, BGM000.wav to BGM012.wav.
ab::Built bgm() {
  // Entry i is 20 bytes of the value i, so data that ends up in the wrong entry is noticed. The
  // entries run from 0 to 12, which makes 13 the first number past the end.
  std::vector<ab::Entry> entries;
  for (uint8_t i = 0; i < 13; ++i) entries.push_back(ab::entry(Bytes(20, i), 0x8000, 22050));
  return ab::archive(wmd::kWlk, wmd::kPlainWlk, entries);
}

// The wave comes in by value, so the caller's copy stays good. The offset counts from the start of
// the file: 20 is the format tag, 32 the block align.
Bytes with_fmt(Bytes w, size_t at, uint16_t value) {
  w[at] = uint8_t(value);
  w[at + 1] = uint8_t(value >> 8);
  return w;
}

TEST_F(PackTest, EachRefusalSaysWhyAndWritesNothing) {
  const Bytes good = wave(1, 16, 22050, Bytes(40, 7));
  // The data chunk still claims 40 bytes, but 39 are there.
  Bytes cut = good;
  cut.resize(cut.size() - 1);
  Bytes short_fmt = good;
  short_fmt[16] = 14;  // the fmt chunk says 14 bytes; data is then not where it says
  const Bytes midi_file = {'M', 'T', 'h', 'd', 0, 0, 0, 6, 0, 0, 0, 1, 0, 96,
                           'M', 'T', 'r', 'k', 0, 0, 0, 4, 0, 0x90, 60, 64};
  struct Case {
    const char* name;
    // Written beside BGM.WLK before the run.
    std::vector<std::pair<std::string, Bytes>> files;
    std::vector<std::string> args;
    // 1 when a file or archive is refused, 2 when the command line itself is wrong.
    int status;
    // A part of the message that must appear on standard error, not the whole of it.
    const char* says;
  } cases[] = {
      {"not a WAVE", {{"BGM001.wav", midi_file}}, {"--base", "BGM.WLK", "-o", "OUT.WLK", "BGM001.wav"},
       1, "wmdpack: BGM001.wav: not a WAVE file (entry 1 of BGM.WLK)"},
      {"not MIDI", {{"x.wav", good}}, {"-o", "OUT.MLK", "x.wav"}, 1,
       "wmdpack: x.wav: not a Standard MIDI File"},
      {"data chunk longer than the file", {{"BGM002.wav", cut}},
       {"--base", "BGM.WLK", "-o", "OUT.WLK", "BGM002.wav"}, 1,
       "wmdpack: BGM002.wav: the WAVE file is cut short: its data chunk runs past its end"},
      {"fmt chunk too short", {{"BGM002.wav", short_fmt}},
       {"--base", "BGM.WLK", "-o", "OUT.WLK", "BGM002.wav"}, 1,
       "wmdpack: BGM002.wav: the WAVE file's fmt chunk is too short"},
      {"block align", {{"BGM002.wav", with_fmt(good, 32, 4)}},
       {"--base", "BGM.WLK", "-o", "OUT.WLK", "BGM002.wav"}, 1,
       "wmdpack: BGM002.wav: block align 4 does not match 1 channels of 16 bits"},
      {"float, even taking the file's format", {{"f.wav", with_fmt(wave(1, 32, 22050, Bytes(8, 1)), 20, 3)}},
       {"--base", "BGM.WLK", "-o", "OUT.WLK", "--take-format", "3=f.wav"}, 1,
       "wmdpack: f.wav: floating-point samples"},
      {"compressed", {{"a.wav", with_fmt(good, 20, 2)}}, {"-o", "NEW.WLK", "a.wav"}, 1,
       "wmdpack: a.wav: compressed samples (format tag 0x0002)"},
      {"another format", {{"BGM012.wav", wave(2, 16, 44100, Bytes(40, 1))}},
       {"--base", "BGM.WLK", "-o", "OUT.WLK", "BGM012.wav"}, 1,
       "wmdpack: BGM012.wav is 44100 Hz 16-bit stereo; entry 12 of BGM.WLK is 22050 Hz 16-bit mono"},
      {"a format no WLK code means", {{"BGM012.wav", wave(2, 16, 44100, Bytes(40, 1))}},
       {"--base", "BGM.WLK", "-o", "OUT.WLK", "--take-format", "BGM012.wav"}, 1,
       "a WLK entry holds 8-bit mono, 16-bit mono or 8-bit stereo"},
      {"a DAT entry's format", {{"v.wav", good}}, {"-o", "NEW.DAT", "v.wav"}, 1,
       "wmdpack: v.wav is 22050 Hz 16-bit mono; a DAT entry is 11025 Hz 16-bit mono"},
      {"an entry beyond the count", {{"x.wav", good}}, {"--base", "BGM.WLK", "-o", "OUT.WLK", "13=x.wav"},
       1, "wmdpack: x.wav: there is no entry 13 in BGM.WLK, which has 13"},
      {"two files for one entry", {{"bgm004.WAV", good}, {"x.wav", good}},
       {"--base", "BGM.WLK", "-o", "OUT.WLK", "bgm004.WAV", "4=x.wav"}, 1,
       "wmdpack: bgm004.WAV and x.wav both replace entry 4 of BGM.WLK"},
      {"a name of no entry", {{"BGM013.wav", good}}, {"--base", "BGM.WLK", "-o", "OUT.WLK", "BGM013.wav"},
       1, "wmdpack: BGM013.wav: not the name of an entry of BGM.WLK"},
      {"a base wmdsplit refuses", {{"BGM.TXT", Bytes(30, 1)}, {"x.wav", good}},
       {"--base", "BGM.TXT", "-o", "OUT.WLK", "0=x.wav"}, 1,
       "wmdpack: BGM.TXT: not an archive wmdsplit can read"},
      {"a new archive of no kind", {{"x.wav", good}}, {"-o", "OUT.TXT", "x.wav"}, 1,
       "wmdpack: OUT.TXT: the kind can't be told from the name"},
      {"OUT a directory", {{"x.wav", good}}, {"--base", "BGM.WLK", "-o", "dir", "0=x.wav"}, 1,
       "wmdpack: dir: is a directory"},
      {"a missing file", {}, {"--base", "BGM.WLK", "-o", "OUT.WLK", "BGM001.wav"}, 1,
       "wmdpack: BGM001.wav: cannot be read"},
      {"no OUT", {{"x.wav", good}}, {"x.wav"}, 2, "wmdpack: -o OUT is missing"},
      {"N=FILE without a base", {{"x.wav", good}}, {"-o", "NEW.WLK", "1=x.wav"}, 2,
       "N=FILE replaces an entry of --base ARCHIVE"},
      {"signed with a base", {{"x.wav", good}}, {"--base", "BGM.WLK", "--signed", "-o", "O.WLK", "0=x.wav"},
       2, "--signed makes a new WLK archive"},
      {"an unknown option", {}, {"--fast", "-o", "O.WLK", "x.wav"}, 2, "unknown option --fast"},
  };
  const ab::Built archive = bgm();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const fs::path here = dir(c.name);
    write(here / "BGM.WLK", archive.bytes);
    // It serves the case whose OUT is a directory, but stands in all of them so that the count at
    // the end is the same sum.
    fs::create_directories(here / "dir");
    for (const auto& [name, bytes] : c.files) write(here / name, bytes);
    // BGM.WLK is part of this snapshot, so a change to the archive itself is noticed too.
    const auto before = files_in(here, "");
    const Outcome r = pack(c.args, here);
    EXPECT_EQ(r.status, c.status);
    EXPECT_NE(r.errors.find(c.says), std::string::npos) << r.errors;
    // A single newline means a single message: no second complaint and no usage text after it.
    EXPECT_EQ(std::count(r.errors.begin(), r.errors.end(), '\n'), 1) << r.errors;
    // Nothing written, nothing changed, no temporary file left.
    EXPECT_EQ(files_in(here, ""), before);
    size_t entries = 0;
    // Counts names that begin with a dot as well, which files_in() passes over; a temporary file
    // left behind would be one of those.
    for ([[maybe_unused]] const auto& e : fs::directory_iterator(here)) ++entries;
    EXPECT_EQ(entries, before.size() + 1) << "only the files and dir/";
  }
}

TEST_F(PackTest, TooManyEntriesAndAnArchivePast4GiBAreRefused) {
  const fs::path here = dir("limits");
  // 256 MIDI files for an MLK, which holds 255.
  std::mt19937 rng(7);
  std::vector<std::string> args = {"-o", "MANY.MLK"};
  // One file more than the limit.
  for (int i = 0; i < 256; ++i) {
    write(here / ("m" + std::to_string(i) + ".mid"), midi(rng));
    args.push_back("m" + std::to_string(i) + ".mid");
  }
  Outcome r = pack(args, here);
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.errors.find("MANY.MLK: 256 entries; a MLK archive holds at most 255"), std::string::npos)
      << r.errors;
  EXPECT_FALSE(fs::exists(here / "MANY.MLK"));

  // A sparse DAT of 4 GiB - 16 bytes, whose entry grows: it can only go at
  // the end, past what a record can point to.
  const uint32_t size = 0xFFFFFFF0u;
  // The record points at the last 20 bytes of the file, from 0xFFFFFFDC on. The 40 new bytes would
  // have to start at 0xFFFFFFF0 and end at 0x100000018, past what 32 bits can hold.
  const ab::Built big = ab::archive(wmd::kDat, wmd::kDatLayout, {{{}, 0, 0, size - 20, 20}});
  {
    // The stream has its own block so that it is closed, and its bytes written, before the file is
    // resized.
    std::ofstream out(here / "BIG.DAT", std::ios::binary);
    out.write(reinterpret_cast<const char*>(big.bytes.data()), static_cast<std::streamsize>(big.bytes.size()));
  }
  // Lengthens the file without writing the gigabytes in between; they read as zeros.
  fs::resize_file(here / "BIG.DAT", size);
  // This is the format a DAT entry has, so the size is what gets it refused.
  write(here / "x.wav", wave(1, 16, 11025, Bytes(40, 1)));
  r = pack({"--base", "BIG.DAT", "-o", "OUT.DAT", "0=x.wav"}, here);
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.errors.find("OUT.DAT: the archive would pass 4 GiB - 1 bytes"), std::string::npos)
      << r.errors;
  EXPECT_FALSE(fs::exists(here / "OUT.DAT"));
}

// No file is named, so BGM003.wav is picked up from beside the archive. It makes entry 3 grow from
// 20 to 30 bytes while the archive being read is also the one to be replaced.
TEST_F(PackTest, OutMayNameTheArchiveItself) {
  const fs::path here = dir("in place");
  const ab::Built archive = bgm();
  write(here / "BGM.WLK", archive.bytes);
  write(here / "BGM003.wav", wave(1, 16, 22050, Bytes(30, 0xAB)));
  const Outcome r = pack({"--base", "BGM.WLK", "-o", "BGM.WLK"}, here);
  ASSERT_EQ(r.status, 0) << r.errors;
  ASSERT_NO_FATAL_FAILURE(split(here / "BGM.WLK"));
  EXPECT_EQ(read(here / "BGM003.wav"), wave(1, 16, 22050, Bytes(30, 0xAB)));
  // This file comes from the split alone, so it shows that the entry after the grown one still has
  // its own data.
  EXPECT_EQ(read(here / "BGM004.wav"), wave(1, 16, 22050, Bytes(20, 4)));
}

// The same refusal as "another format" above, but here the whole of standard error is compared,
// down to the newline.
TEST_F(PackTest, TheMessagesAreJapaneseInAJapaneseLocale) {
  const fs::path here = dir("ja");
  write(here / "BGM.WLK", bgm().bytes);
  write(here / "BGM012.wav", wave(2, 16, 44100, Bytes(40, 1)));
  const Outcome r = pack({"--base", "BGM.WLK", "-o", "OUT.WLK", "BGM012.wav"}, here, "ja_JP.UTF-8");
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.errors,
            "wmdpack: BGM012.wav \u306f 44100 Hz 16 \u30d3\u30c3\u30c8\u30b9\u30c6\u30ec\u30aa "
            "\u3067\u3059\u304c\u3001BGM.WLK \u306e\u30a8\u30f3\u30c8\u30ea 12 \u306f 22050 Hz 16 "
            "\u30d3\u30c3\u30c8\u30e2\u30ce\u30e9\u30eb \u3067\u3059\u3002\n");
}

TEST_F(PackTest, AnInterruptWhileWritingLeavesNoTemporaryFile) {
  const fs::path here = dir("interrupt");
  // A sparse DAT of nearly 4 GiB whose one small entry is replaced in place:
  // the copy takes long enough to be stopped in the middle.
  const uint32_t size = 0xF0000000u;
  const ab::Built big = ab::archive(wmd::kDat, wmd::kDatLayout, {ab::entry(Bytes(40, 1))});
  write(here / "BIG.DAT", big.bytes);
  fs::resize_file(here / "BIG.DAT", size);
  write(here / "x.wav", wave(1, 16, 11025, Bytes(40, 2)));
  // Holds once the temporary file has passed 1 MiB, so the signal arrives when the copy is under
  // way and not before it began. If the file is gone between the listing and stat, that counts as
  // not grown.
  auto temporary_grown = [&] {
    for (const auto& e : fs::directory_iterator(here)) {
      const std::string name = e.path().filename().string();
      struct stat st;
      if (name.rfind(".OUT.DAT.", 0) == 0 && stat(e.path().c_str(), &st) == 0 &&
          st.st_size > (1 << 20))
        return true;
    }
    return false;
  };
  const Outcome r = run(WMDPACK_BIN, {"--base", "BIG.DAT", "-o", "OUT.DAT", "0=x.wav"}, here, "C",
                        temporary_grown);
  // A program that caught the signal and then exited with a status of its own would give a
  // positive number here.
  EXPECT_EQ(r.status, -SIGINT) << "it ended by the signal, not by finishing";
  // Names with a leading dot are counted too, so a temporary file left behind would make it 3.
  size_t entries = 0;
  for ([[maybe_unused]] const auto& e : fs::directory_iterator(here)) ++entries;
  EXPECT_EQ(entries, 2u) << "BIG.DAT and x.wav alone";
  EXPECT_FALSE(fs::exists(here / "OUT.DAT"));
}

}  // namespace
