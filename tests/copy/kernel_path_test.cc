// The in-kernel copy is the path that large entries actually take when their
// data lies at the output's page offset: the built tool, traced by strace,
// moves the whole entry with copy_file_range, and nothing of it otherwise.
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "support/archive_builder.h"
#include "support/cannot_set_up.h"

#ifndef WMDSPLIT_BIN
#error "WMDSPLIT_BIN must name the built wmdsplit binary"
#endif

namespace {

namespace fs = std::filesystem;

constexpr uint32_t kPage = 4096;
constexpr uint32_t kWaveHeader = 44;

// A DAT archive of one entry of `length` bytes at `start`, zeros up to it.
std::string one_entry_dat(uint32_t start, uint32_t length) {
  std::vector<uint8_t> b = archive_builder::directory(wmd::kDat, wmd::kDatLayout,
                                                      {{0, start, length, 0}}, {{}, true});
  b.resize(start, 0);
  for (uint32_t i = 0; i < length; ++i) b.push_back(static_cast<uint8_t>((i * 7 + i / 251) & 0xFF));
  return std::string(b.begin(), b.end());
}

bool have_strace() { return std::system("strace -V >/dev/null 2>&1") == 0; }

// The bytes that copy_file_range calls reported moved, from strace's log.
uint64_t kernel_copied(const fs::path& log) {
  std::ifstream in(log);
  const std::regex call(R"(copy_file_range\(.*\)\s*=\s*(\d+))");
  uint64_t total = 0;
  std::string line;
  std::smatch m;
  while (std::getline(in, line))
    if (std::regex_search(line, m, call)) total += std::stoull(m[1]);
  return total;
}

// A build without copy_file_range must never call it, aligned or not.
#ifdef WMDSPLIT_HAVE_COPY_FILE_RANGE
constexpr bool kKernelCopyBuilt = true;
#else
constexpr bool kKernelCopyBuilt = false;
#endif

struct PathCase {
  const char* name;
  uint32_t start;
  uint32_t length;
  bool kernel;  // whether all of it must go through copy_file_range
};
void PrintTo(const PathCase& c, std::ostream* os) { *os << c.name; }

class KernelPath : public ::testing::TestWithParam<PathCase> {};

TEST_P(KernelPath, TakenExactlyWhenTheDataLiesAtTheOutputsPageOffset) {
  if (!have_strace()) CANNOT_SET_UP("strace is not installed");
  const PathCase& c = GetParam();
  const char* tmp = std::getenv("TMPDIR");
  std::string tmpl = std::string(tmp != nullptr && *tmp != '\0' ? tmp : "/tmp") +
                     "/wmdsplit-kernel-XXXXXX";
  ASSERT_NE(mkdtemp(tmpl.data()), nullptr);
  const fs::path dir = tmpl;
  const std::string archive = one_entry_dat(c.start, c.length);
  std::ofstream(dir / "ONE.DAT", std::ios::binary) << archive;

  // A sanitized build's leak check cannot run under ptrace; the rest of
  // the sanitizers still can.
  const std::string command = "cd '" + dir.string() +
                              "' && ASAN_OPTIONS=detect_leaks=0 strace -f -qq "
                              "-e trace=copy_file_range -o strace.log '" +
                              std::string(WMDSPLIT_BIN) + "' ONE.DAT >/dev/null 2>&1";
  const int status = std::system(command.c_str());
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0);
  const uint64_t moved = kernel_copied(dir / "strace.log");
  std::ifstream out(dir / "ONE.wav", std::ios::binary);
  std::ostringstream got;
  got << out.rdbuf();
  fs::remove_all(dir);

  EXPECT_EQ(moved, c.kernel && kKernelCopyBuilt ? c.length : 0u);
  ASSERT_EQ(got.str().size(), kWaveHeader + c.length);
  EXPECT_TRUE(got.str().compare(kWaveHeader, c.length, archive, c.start, c.length) == 0);
}

INSTANTIATE_TEST_SUITE_P(
    Copy, KernelPath,
    ::testing::Values(
        // 2 MiB + 44 % 4096: the kernel copy, page for page.
        PathCase{"AtThePageOffset", 4 * kPage + kWaveHeader, 2u << 20, true},
        // The same data one page later still lies at the offset.
        PathCase{"APageFurther", 5 * kPage + kWaveHeader, (2u << 20) + 1000, true},
        // Off the page offset: the buffered copy, no copy_file_range.
        PathCase{"OffThePageOffset", 4 * kPage + kWaveHeader + 1, 2u << 20, false},
        // Below 64 KiB: the entry leaves with its header in one write.
        PathCase{"SmallEntry", kPage + kWaveHeader, 60000, false}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
