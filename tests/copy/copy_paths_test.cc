// The POSIX data copy on real files: the in-kernel path, the block loop it
// falls back to, and the 0xFF tail beyond the archive's end must all give
// the same bytes.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>

#include "platform/files-posix.h"
#include "platform/kernel_copy-posix.h"
#include "platform/page_copy-posix.h"
#include "platform/platform.h"
#include "support/cannot_set_up.h"

namespace wmd {
namespace {

namespace fs = std::filesystem;

// Every byte value, 0xFF among them, so that a fill can't pass for data.
std::string pattern(size_t n) {
  std::string s(n, '\0');
  for (size_t i = 0; i < n; ++i) s[i] = static_cast<char>((i * 131 + i / 256) & 0xFF);
  return s;
}

std::string read_file(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void write_file(const fs::path& p, const std::string& bytes) {
  std::ofstream(p, std::ios::binary) << bytes;
}

// Bytes start .. start+length-1 of archive, 0xFF where it has none.
std::string expected(const std::string& archive, uint64_t start, uint64_t length) {
  std::string s(length, '\xFF');
  for (uint64_t i = 0; i < length && start + i < archive.size(); ++i) s[i] = archive[start + i];
  return s;
}

fs::path fresh_dir(const fs::path& parent) {
  std::string tmpl = (parent / "wmdsplit-copy-XXXXXX").string();
  if (mkdtemp(tmpl.data()) == nullptr) return {};
  return tmpl;
}

fs::path temp_parent() {
  const char* t = std::getenv("TMPDIR");
  return t != nullptr && *t != '\0' ? fs::path(t) : fs::path("/tmp");
}

bool same_device(const fs::path& a, const fs::path& b) {
  struct stat sa, sb;
  return stat(a.c_str(), &sa) == 0 && stat(b.c_str(), &sb) == 0 && sa.st_dev == sb.st_dev;
}

// More than one window of the buffered path, and not a whole number of pages.
constexpr size_t kArchiveSize = 3 * 1024 * 1024 + 1000;
// Its length puts the data at offset 23 of the output.
const std::string kHeader = "RIFF-header-stand-in\x0A\x0D\x1A";
constexpr uint64_t kPage = 4096;
constexpr uint64_t kLastPage = kArchiveSize / kPage * kPage;

struct Span {
  uint64_t start;
  uint32_t length;
};

// Small entries (the block loop), large ones whose data sits at the same
// place within a page as in the output (the kernel copy) or elsewhere, a
// few bytes off either way (the buffered copy), and all of them near,
// across and beyond the archive's end.
const Span kSpans[] = {
    {0, 0},
    {0, 1},
    {17, 4096},
    {kArchiveSize - 10, 300},
    {23, 200000},
    {23 + 3 * kPage, 1572864},
    {kLastPage + 23 - kPage, 100000},
    {kLastPage + 23, 100000},
    {0, kArchiveSize},
    {1, 1048577},
    {19, 70000},
    {27, 70000},
    {kPage - 1, 2 * 1048576},
    {kArchiveSize - 10, 70000},
    {kArchiveSize, 70000},
    {5000000, 70000},
};

class CopyPaths : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = fresh_dir(temp_parent());
    ASSERT_FALSE(dir_.empty());
    archive_ = pattern(kArchiveSize);
    write_file(dir_ / "A.DAT", archive_);
  }
  void TearDown() override {
    for (const fs::path& d : {dir_, other_}) {
      std::error_code ec;
      if (!d.empty()) fs::remove_all(d, ec);
    }
  }

  // Writes the header, copies span into out_path through the platform, and
  // returns the copy's result; the file must then be header + data.
  bool copy_to(const fs::path& out_path, Span span) {
    std::unique_ptr<Platform> sys = make_platform();
    std::unique_ptr<ArchiveFile> in = sys->open_archive((dir_ / "A.DAT").string());
    std::unique_ptr<OutputFile> out = sys->create_output(out_path.string());
    EXPECT_TRUE(in && out);
    if (!in || !out) return false;
    bool ok = out->write(reinterpret_cast<const uint8_t*>(kHeader.data()), kHeader.size());
    ok = sys->range_copy().copy_range(*in, span.start, span.length, *out) && ok;
    return out->close() && ok;
  }

  void expect_all_spans(const fs::path& where) {
    for (const Span& s : kSpans) {
      fs::path out = where / "OUT.wav";
      ASSERT_TRUE(copy_to(out, s)) << "start " << s.start << " length " << s.length;
      std::string got = read_file(out);
      std::string want = kHeader + expected(archive_, s.start, s.length);
      ASSERT_EQ(got.size(), want.size()) << "start " << s.start << " length " << s.length;
      EXPECT_TRUE(got == want) << "start " << s.start << " length " << s.length;
    }
  }

  fs::path dir_, other_;
  std::string archive_;
};

TEST_F(CopyPaths, OutputBesideTheArchiveHoldsHeaderThenData) { expect_all_spans(dir_); }

TEST_F(CopyPaths, OutputOnAnotherFileSystemHoldsHeaderThenData) {
  // The kernel may refuse a copy between file systems; the bytes can't
  // differ either way.
  other_ = fresh_dir("/dev/shm");
  if (other_.empty() || same_device(other_, dir_))
    CANNOT_SET_UP("no second file system at /dev/shm");
  expect_all_spans(other_);
}

TEST_F(CopyPaths, DeviceOutputsFallBackToTheBlockLoop) {
  // A character device takes no in-kernel copy; its writes then decide.
  struct Case {
    const char* device;
    bool ok;
  } cases[] = {{"/dev/null", true}, {"/dev/full", false}};
  for (const Case& c : cases) {
    if (access(c.device, W_OK) != 0) continue;
    EXPECT_EQ(copy_to(c.device, {0, 200000}), c.ok) << c.device;
    EXPECT_EQ(copy_to(c.device, {299000, 5000}), c.ok) << c.device;
  }
}

// The kernel path itself: it must really move the data beside the archive
// (else the tool silently runs at block-loop speed), stop exactly at the
// archive's end, and leave the output's position behind what it wrote.
TEST_F(CopyPaths, KernelCopyStopsAtTheArchivesEnd) {
  struct Case {
    uint64_t start, length, moved;
  } cases[] = {{0, kArchiveSize, kArchiveSize},
               {1000, 4096, 4096},
               {kArchiveSize - 1000, 5000, 1000},
               {kArchiveSize, 10, 0},
               {kArchiveSize + 1, 10, 0}};
  for (Case c : cases) {
#ifndef WMDSPLIT_HAVE_COPY_FILE_RANGE
    // Built without copy_file_range: nothing moves, the output stays as it was.
    c.moved = 0;
#endif
    int from = open((dir_ / "A.DAT").c_str(), O_RDONLY);
    int to = open((dir_ / "K.bin").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    ASSERT_GE(from, 0);
    ASSERT_GE(to, 0);
    ASSERT_EQ(write(to, "hd", 2), 2);
    EXPECT_EQ(kernel_copy(from, c.start, c.length, to), c.moved) << "start " << c.start;
    EXPECT_EQ(lseek(to, 0, SEEK_CUR), static_cast<off_t>(2 + c.moved));
    close(from);
    close(to);
    EXPECT_TRUE(read_file(dir_ / "K.bin") == "hd" + expected(archive_, c.start, c.moved))
        << "start " << c.start;
  }
}

TEST_F(CopyPaths, KernelCopyRefusesADeviceAndMovesNothing) {
  int from = open((dir_ / "A.DAT").c_str(), O_RDONLY);
  int to = open("/dev/null", O_WRONLY);
  ASSERT_GE(from, 0);
  ASSERT_GE(to, 0);
  EXPECT_EQ(kernel_copy(from, 0, 4096, to), 0u);
  close(from);
  close(to);
}

// The buffered copy, wherever its source and destination stand within a
// page, must move the same bytes, up to the archive's end.
TEST_F(CopyPaths, BufferedCopyMovesEveryByteUpToTheEnd) {
  struct Case {
    uint64_t start, length, head;
  } cases[] = {{0, 70000, 44},          {772, 4194304, 44},  {40, 1048576 + 9, 44},
               {48, 300000, 44},        {4095, 2100000, 1},  {10, 70000, 4100},
               {kArchiveSize - 5000, 70000, 44}, {kArchiveSize + 3, 10, 44}};
  PageCopy pages;
  for (const Case& c : cases) {
    int from = open((dir_ / "A.DAT").c_str(), O_RDONLY);
    int to = open((dir_ / "P.bin").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    ASSERT_GE(from, 0);
    ASSERT_GE(to, 0);
    std::string head(c.head, 'h');
    ASSERT_EQ(write(to, head.data(), head.size()), static_cast<ssize_t>(head.size()));
    uint64_t want = c.start >= kArchiveSize ? 0 : std::min(c.length, kArchiveSize - c.start);
    EXPECT_EQ(pages.copy(from, c.start, c.length, to, c.head), want) << "start " << c.start;
    close(from);
    close(to);
    EXPECT_TRUE(read_file(dir_ / "P.bin") == head + expected(archive_, c.start, want))
        << "start " << c.start;
  }
}

}  // namespace
}  // namespace wmd
