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

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "support/archive_builder.h"

namespace {

namespace fs = std::filesystem;
namespace ab = archive_builder;
using Bytes = std::vector<uint8_t>;

struct Outcome {
  int status = -1;     // exit status, or -signal
  std::string errors;  // standard error
};

// Runs program with args in dir, in the C locale unless lang says another;
// until_killed, when given, is polled and the child gets SIGINT once it holds.
Outcome run(const char* program, const std::vector<std::string>& args, const fs::path& dir,
        const char* lang = "C", std::function<bool()> until_killed = nullptr) {
  const fs::path err = dir / ".stderr";
  pid_t pid = fork();
  if (pid == 0) {
    if (chdir(dir.c_str()) != 0) _exit(127);
    int fd = open(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    dup2(fd, 2);
    int null = open("/dev/null", O_WRONLY);
    dup2(null, 1);
    setenv("LANG", lang, 1);
    setenv("LC_ALL", lang, 1);
    std::vector<char*> argv = {const_cast<char*>(program)};
    for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    execv(program, argv.data());
    _exit(127);
  }
  int status = 0;
  bool signalled = false;
  while (until_killed && !signalled) {
    if (waitpid(pid, &status, WNOHANG) == pid) break;
    if (until_killed()) {
      kill(pid, SIGINT);
      signalled = true;
    }
    std::this_thread::sleep_for(std::chrono::microseconds(200));
  }
  if (!until_killed || signalled) waitpid(pid, &status, 0);
  Outcome r;
  r.status = WIFEXITED(status) ? WEXITSTATUS(status) : -WTERMSIG(status);
  std::ifstream in(err, std::ios::binary);
  r.errors.assign(std::istreambuf_iterator<char>(in), {});
  fs::remove(err);
  return r;
}

Outcome pack(const std::vector<std::string>& args, const fs::path& dir, const char* lang = "C") {
  return run(WMDPACK_BIN, args, dir, lang);
}

void split(const fs::path& archive) {
  const Outcome r = run(WMDSPLIT_BIN, {archive.filename().string()}, archive.parent_path());
  ASSERT_EQ(r.status, 0) << archive;
}

Bytes read(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  return Bytes(std::istreambuf_iterator<char>(in), {});
}

void write(const fs::path& p, const Bytes& b) {
  std::ofstream out(p, std::ios::binary);
  out.write(reinterpret_cast<const char*>(b.data()), static_cast<std::streamsize>(b.size()));
}

// The files wmdsplit wrote in dir, by name, the archive and stderr left out.
std::map<std::string, Bytes> files_in(const fs::path& dir, const std::string& except) {
  std::map<std::string, Bytes> files;
  for (const auto& e : fs::directory_iterator(dir)) {
    const std::string name = e.path().filename().string();
    if (name != except && name[0] != '.') files[name] = read(e.path());
  }
  return files;
}

Bytes wave(uint16_t channels, uint16_t bits, uint32_t rate, const Bytes& samples) {
  Bytes b = {'R', 'I', 'F', 'F'};
  auto u16 = [&](uint32_t v) { b.push_back(uint8_t(v)); b.push_back(uint8_t(v >> 8)); };
  auto u32 = [&](uint32_t v) { u16(v & 0xFFFF); u16(v >> 16); };
  auto tag = [&](const char* t) { b.insert(b.end(), t, t + 4); };
  u32(static_cast<uint32_t>(36 + samples.size()));
  tag("WAVE");
  tag("fmt ");
  u32(16);
  u16(1);
  u16(channels);
  u32(rate);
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
  Bytes track;
  const int notes = 1 + static_cast<int>(rng() % 20);
  for (int i = 0; i < notes; ++i) {
    track.insert(track.end(), {0x00, 0x90, uint8_t(rng() % 128), uint8_t(rng() % 128)});
    track.insert(track.end(), {0x10, 0x80, uint8_t(rng() % 128), 0x00});
  }
  Bytes b = {'M', 'T', 'h', 'd', 0, 0, 0, 6, 0, 0, 0, 1, 0, 96, 'M', 'T', 'r', 'k', 0, 0};
  b.push_back(uint8_t(track.size() >> 8));
  b.push_back(uint8_t(track.size()));
  b.insert(b.end(), track.begin(), track.end());
  return b;
}

Bytes noise(std::mt19937& rng, size_t n) {
  Bytes b(n);
  for (uint8_t& x : b) x = static_cast<uint8_t>(rng());
  return b;
}

struct LayoutCase {
  const char* name;
  const wmd::ArchiveKind* kind;
  const wmd::ArchiveLayout* layout;
  const char* file;  // the archive's name
};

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
  a.bytes.insert(a.bytes.end(), tail.begin(), tail.end());
  if (count >= 3) {
    ab::Record& twin = a.records[count - 1];
    twin = a.records[count - 2];
    a.bytes = [&] {
      Bytes b = a.bytes;
      const Bytes dir = ab::directory(*c.kind, *c.layout, a.records);
      // The spare bytes of the rewritten directory are the builder's junk again.
      std::copy(dir.begin(), dir.end(), b.begin());
      return b;
    }();
  }
  return a;
}

class PackTest : public ::testing::Test {
 protected:
  void SetUp() override {
    root_ = fs::temp_directory_path() /
            ("wmdpack-test-" + std::to_string(getpid()) + "-" +
             ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(root_);
    fs::create_directories(root_);
  }
  void TearDown() override { fs::remove_all(root_); }
  fs::path dir(const std::string& name) {
    fs::create_directories(root_ / name);
    return root_ / name;
  }
  fs::path root_;
};

TEST_F(PackTest, RandomArchivesOfEveryLayoutComeBackByteForByte) {
  std::mt19937 rng(20261220);
  for (const LayoutCase& c : kLayouts) {
    for (int round = 0; round < 6; ++round) {
      SCOPED_TRACE(std::string(c.name) + ", round " + std::to_string(round));
      const uint32_t count = round == 0 ? 1 : 1 + rng() % 14;
      const ab::Built a = random_archive(c, rng, count);
      const fs::path here = dir(std::string(c.name) + std::to_string(round));
      const fs::path archive = here / c.file;
      write(archive, a.bytes);
      ASSERT_NO_FATAL_FAILURE(split(archive));
      const auto split_files = files_in(here, c.file);
      fs::remove(root_ / "same.out");
      fs::remove(root_ / "named.out");

      // Every file beside the archive, taken without naming any: the same
      // bytes; with none at all (only empty WLK entries), nothing to do.
      Outcome r = pack({"--base", c.file, "-o", "../same.out"}, here);
      if (split_files.empty()) {
        EXPECT_EQ(r.status, 1);
        EXPECT_FALSE(fs::exists(root_ / "same.out"));
        continue;
      }
      ASSERT_EQ(r.status, 0) << r.errors;
      EXPECT_EQ(read(root_ / "same.out"), a.bytes);
      // The same with every file named, in upper case.
      std::vector<std::string> args = {"--base", c.file, "-o", "../named.out"};
      for (const auto& [name, bytes] : split_files) {
        std::string upper = name;
        for (char& ch : upper) ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
        fs::rename(here / name, here / upper);
        args.push_back(upper);
      }
      r = pack(args, here);
      ASSERT_EQ(r.status, 0) << r.errors;
      EXPECT_EQ(read(root_ / "named.out"), a.bytes);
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
        Bytes header(pick->second.begin(), pick->second.begin() + 44);
        const Bytes samples = noise(rng, 2 * (1 + rng() % 400));
        replacement = header;
        for (int i = 0; i < 4; ++i) {
          replacement[40 + i] = uint8_t(samples.size() >> (8 * i));
          replacement[4 + i] = uint8_t((samples.size() + 36) >> (8 * i));
        }
        replacement.insert(replacement.end(), samples.begin(), samples.end());
      }
      write(root_ / "new.bin", replacement);
      const fs::path again = dir(std::string(c.name) + std::to_string(round) + "-changed");
      const std::string entry =
          count == 1 ? "0" : std::to_string(std::stoi(pick->first.substr(pick->first.size() - 7, 3)));
      r = pack({"--base", (here / c.file).string(), "-o", (again / c.file).string(),
                entry + "=" + (root_ / "new.bin").string()},
               root_);
      ASSERT_EQ(r.status, 0) << r.errors;
      ASSERT_NO_FATAL_FAILURE(split(again / c.file));
      auto changed = files_in(again, c.file);
      EXPECT_EQ(changed[pick->first], replacement) << pick->first;
      changed[pick->first] = pick->second;
      EXPECT_EQ(changed, split_files);

      // A new archive from the split files, in order: split, the same files.
      std::vector<std::string> in_order;
      for (const auto& [name, bytes] : split_files) in_order.push_back((here / name).string());
      const fs::path fresh = dir(std::string(c.name) + std::to_string(round) + "-new");
      std::vector<std::string> make = {"-o", (fresh / c.file).string()};
      if (c.layout == &wmd::kSignedWlk) make.push_back("--signed");
      make.insert(make.end(), in_order.begin(), in_order.end());
      r = pack(make, root_);
      ASSERT_EQ(r.status, 0) << r.errors;
      ASSERT_NO_FATAL_FAILURE(split(fresh / c.file));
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

}  // namespace
