// Failing disks and refused access: a disk that is full from the first byte
// (an output name linked to /dev/full), a small disk that fills up part-way
// through an entry, an output directory or file that may not be written and
// an archive that may not be read. Each run must end with its message and
// exit status 255, leave every earlier output file complete and remove the
// one it could not finish. The root-only cases skip themselves elsewhere.

#include <grp.h>
#include <pwd.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "harness.h"
#include "support/cannot_set_up.h"

namespace e2e {
namespace {

// Entries of the given sizes, of a 16-bit code so that WAVE headers differ
// from the default row.
std::vector<Entry> sized_entries(const std::vector<size_t>& sizes, uint8_t seed) {
  std::vector<Entry> v;
  for (size_t i = 0; i < sizes.size(); ++i) {
    Entry e;
    e.data = pattern(sizes[i], static_cast<uint8_t>(seed + i));
    e.type = 0x8000;
    e.hz = 22050;
    v.push_back(e);
  }
  return v;
}

const char* archive_name(Kind kind) {
  switch (kind) {
    case Kind::wlk: return "SND.WLK";
    case Kind::mlk: return "SND.MLK";
    case Kind::dat: return "SND.DAT";
  }
  return "";
}

// The files of entries 0 to n - 1 of a complete split, complete.
Tree first_files(const Split& s, const std::string& dir, size_t n) {
  Tree t;
  for (size_t i = 0; i < n; ++i) t[dir + s.names[i]] = s.files.at(dir + s.names[i]);
  return t;
}

// What argument mode prints up to an entry whose file fails: the counters of
// the entries before it, then the failure over the progress line.
std::string failed_at(Kind kind, size_t count, size_t index) {
  return text::banner() + kind_message(kind) + text::count_line(static_cast<unsigned>(count)) +
         text::progress_header() + counters_upto(static_cast<unsigned>(index)) +
         text::cant_create();
}

std::string kind_label(const ::testing::TestParamInfo<Kind>& info) {
  switch (info.param) {
    case Kind::wlk: return "Wlk";
    case Kind::mlk: return "Mlk";
    case Kind::dat: return "Dat";
  }
  return "";
}

// ---------------------------------------------------------------------------
// A disk that takes no byte: one output name is a link to /dev/full, which
// accepts the open and fails every write. An entry of 64 KiB or more fails
// while it is written, by the direct copy; shorter ones, and the header of
// an empty DAT entry, only when their file is closed. Either way the link
// is the name that is removed (/dev/full stays as it is), the message
// replaces that entry's counter and the run ends.

struct FullCase {
  const char* name;
  Kind kind;
  std::vector<size_t> sizes;  // data bytes of each entry
  size_t index;               // the entry whose file fails
};
void PrintTo(const FullCase& c, std::ostream* os) { *os << c.name; }

// The case's entries in d/, as argument mode splits them.
class FailingEntry : public ToolTest, public ::testing::WithParamInterface<FullCase> {
 protected:
  // Puts the archive in place and takes the tree as it stands before the run.
  void plant(unsigned seed) {
    const FullCase& c = GetParam();
    Archive a = make_archive(c.kind, sized_entries(c.sizes, static_cast<uint8_t>(seed)));
    file_ = std::string("d/") + archive_name(c.kind);
    put(file_, a.bytes);
    split_ = expected_split(a, c.kind, "SND", "d/");
    before_ = snapshot(root());
  }

  RunResult run_split() { return run_args({tool_path(root() / file_)}, root()); }

  // The failure message at the failing entry; the files before it complete.
  void expect_failed_at_index(const RunResult& r) {
    const FullCase& c = GetParam();
    expect_outcome(r, failed_at(c.kind, c.sizes.size(), c.index), 255,
                   with(before_, first_files(split_, "d/", c.index)));
  }

  std::string file_;
  Split split_;
  Tree before_;
};

// Runs only on posix: a link to /dev/full means nothing to Windows, and DOSBox
// loses the failed writes in its host buffer (Faults/SmallDisk fills a disk there).
class DevFull : public FailingEntry {};

// The Windows build under wine writes into a link to a device but cannot
// delete the link.
TEST_P(DevFull, TheFileThatDidNotFitIsRemovedAndTheRunFails) {
  if (windows_tool()) GTEST_SKIP() << "a link to /dev/full means nothing to Windows";
  if (dos_tool())
    GTEST_SKIP() << "DOSBox buffers its writes to a link to /dev/full and drops the error at "
                    "the close; a full disk is covered by Faults/SmallDisk";
  if (access("/dev/full", W_OK) != 0) CANNOT_SET_UP("no writable /dev/full");
  plant(7);
  fs::create_symlink("/dev/full", root() / "d" / split_.names[GetParam().index]);

  RunResult r = run_split();
  expect_failed_at_index(r);
}

// Entry 1, of 70000 bytes, goes by the direct copy, the others with their
// headers in one write.
const std::vector<size_t> kThree = {100, 70000, 10};
const std::vector<size_t> kFiveSmall = {9, 9, 9, 9, 9};
const std::vector<size_t> kThreeLarge = {100000, 100000, 100000};

INSTANTIATE_TEST_SUITE_P(
    Faults, DevFull,
    ::testing::Values(FullCase{"WlkFirstEntry", Kind::wlk, kThree, 0},
                      FullCase{"WlkLargeEntry", Kind::wlk, kThree, 1},
                      FullCase{"WlkLastEntry", Kind::wlk, kThree, 2},
                      FullCase{"MlkLargeEntry", Kind::mlk, kThree, 1},
                      FullCase{"MlkLastEntry", Kind::mlk, kThree, 2},
                      FullCase{"DatFirstEntry", Kind::dat, kThree, 0},
                      FullCase{"DatLargeEntry", Kind::dat, kThree, 1},
                      FullCase{"WlkThirdOfFive", Kind::wlk, kFiveSmall, 2},
                      FullCase{"MlkThirdOfFive", Kind::mlk, kFiveSmall, 2},
                      FullCase{"DatThirdOfFive", Kind::dat, kFiveSmall, 2},
                      FullCase{"WlkLargeEntries", Kind::wlk, kThreeLarge, 1},
                      FullCase{"MlkLargeEntries", Kind::mlk, kThreeLarge, 1},
                      FullCase{"DatFirstOfTwoBytes", Kind::dat, {1, 1}, 0},
                      FullCase{"WlkOnlyEntry", Kind::wlk, {9}, 0},
                      // The 44-byte header of an empty entry fails too.
                      FullCase{"DatEmptyEntryHeader", Kind::dat, {0, 4}, 0}),
    [](const auto& info) { return std::string(info.param.name); });

// ---------------------------------------------------------------------------
// A close() that reports lost data (EIO, through a preloaded close) after
// every write went through: the file is not complete, so it must go, and
// the run fails as on a full disk. Small entries reach the disk only at the
// close; the 70000-byte one goes by the direct copy before it.

// Runs only on posix: the preloaded close() reaches no Windows tool, and DOSBox
// never calls it for the tool.
class CloseFails : public FailingEntry {};

#ifndef WMDSPLIT_CLOSE_SHIM
#error "WMDSPLIT_CLOSE_SHIM must name the preloaded close() shim"
#endif

TEST_P(CloseFails, AFailedCloseIsAWriteFailure) {
  if (windows_tool()) GTEST_SKIP() << "the Windows tool under wine closes no POSIX descriptor";
  if (dos_tool()) GTEST_SKIP() << "the DOS tool in DOSBox closes no POSIX descriptor";
  plant(5);

  setenv("LD_PRELOAD", WMDSPLIT_CLOSE_SHIM, 1);
  setenv("WMDSPLIT_CLOSE_FAILS", split_.names[GetParam().index].c_str(), 1);
  RunResult r = run_split();
  unsetenv("LD_PRELOAD");
  unsetenv("WMDSPLIT_CLOSE_FAILS");
  expect_failed_at_index(r);
}

INSTANTIATE_TEST_SUITE_P(
    Faults, CloseFails,
    ::testing::Values(FullCase{"WlkFirstEntry", Kind::wlk, kThree, 0},
                      FullCase{"WlkLargeEntry", Kind::wlk, kThree, 1},
                      FullCase{"MlkLastEntry", Kind::mlk, kThree, 2},
                      FullCase{"DatLargeEntry", Kind::dat, kThree, 1}),
    [](const auto& info) { return std::string(info.param.name); });

// ---------------------------------------------------------------------------
// A small disk of its own (a 64 KiB tmpfs, root only) that fills up inside
// the second entry. Interactive mode writes into the current directory, so
// the archive stays on the ordinary disk and the output goes to the small one.

class SmallDisk : public ToolTest, public ::testing::WithParamInterface<Kind> {
 protected:
  void SetUp() override {
    ToolTest::SetUp();
    if (dos_drive_in_memory()) GTEST_SKIP() << "DOSBox-X's drive is a copy in memory, of no size";
    if (geteuid() != 0) CANNOT_SET_UP("mounting a tmpfs needs root with CAP_SYS_ADMIN");
    disk_ = at("disk/x").parent_path();
    if (mount("tmpfs", disk_.c_str(), "tmpfs", 0, "size=64k,mode=0777") != 0)
      CANNOT_SET_UP("cannot mount a tmpfs (" << std::strerror(errno)
                                             << "): mounting needs CAP_SYS_ADMIN");
    mounted_ = true;
  }
  void TearDown() override {
    if (mounted_) umount2(disk_.c_str(), MNT_DETACH);
    ToolTest::TearDown();
  }

  fs::path disk_;
  bool mounted_ = false;
};

TEST_P(SmallDisk, FillsUpPartWayThroughAnEntry) {
  const Kind kind = GetParam();
  // 20000 bytes fit in the 64 KiB; 100000 more don't.
  const std::vector<size_t> sizes = {20000, 100000, 50};
  Archive a = make_archive(kind, sized_entries(sizes, 3));
  put(archive_name(kind), a.bytes);
  Split s = expected_split(a, kind, "F", "disk/");
  Tree before = snapshot(root());

  RunResult r = run_typed(tool_path(root() / archive_name(kind)) + "\nF\n", disk_);
  expect_outcome(r,
                 text::banner() + text::path_prompt() + kind_message(kind) +
                     text::count_line(3) + text::base_prompt() + text::progress_header() +
                     counters_upto(1) + text::cant_create(),
                 255, with(before, first_files(s, "disk/", 1)));
}

INSTANTIATE_TEST_SUITE_P(Faults, SmallDisk, ::testing::Values(Kind::wlk, Kind::mlk, Kind::dat),
                         kind_label);

// ---------------------------------------------------------------------------
// Refused access. Permissions don't stop root, so as root the tool runs as
// the unprivileged user nobody (through setpriv, or runuser); as any other
// user it runs as that user.

// Runs only on posix, dos: the Windows tool runs in the wine prefix of the user
// who made it, which no other user may use.
class Unprivileged : public ToolTest {
 protected:
  void SetUp() override {
    ToolTest::SetUp();
    // Kept first: TearDown puts it back, whatever happens here.
    const char* saved = std::getenv("WMDSPLIT_COMMAND");
    if (saved != nullptr) saved_command_ = saved;
    had_command_ = saved != nullptr;
    if (windows_tool())
      GTEST_SKIP() << "the Windows tool runs in the wine prefix of the user who made it, "
                      "which no other user may use";
    if (geteuid() != 0) return;
    // nobody must reach the test directory to work in it.
    fs::permissions(root(), fs::perms(0755));
    const std::string command = reachable_command();
    for (const char* prefix : {"setpriv --reuid=nobody --regid=nogroup --clear-groups ",
                               "runuser -u nobody -- "}) {
      setenv("WMDSPLIT_COMMAND", (prefix + command).c_str(), 1);
      // The tool as nobody, on no archive: the banner shows it ran at all.
      RunResult probe = run_typed("", root());
      if (probe.exited && probe.out.rfind(text::banner(), 0) == 0) return;
    }
    restore_command();
    CANNOT_SET_UP("cannot run the tool as nobody: neither setpriv nor runuser works");
  }

  void TearDown() override {
    if (geteuid() == 0) restore_command();
    // Give every refused directory and file back, so that they can go.
    for (const auto& p : restricted_) {
      std::error_code ec;
      fs::permissions(p, fs::perms(0755), ec);
    }
    if (!tool_dir_.empty()) {
      std::error_code ec;
      fs::remove_all(tool_dir_, ec);
    }
    ToolTest::TearDown();
  }

  // Gives p to the user the tool runs as, then sets mode: the owner itself
  // is refused only by the mode, never by a missing ownership.
  void restrict(const fs::path& p, unsigned mode) {
    if (geteuid() == 0) {
      const passwd* nobody = getpwnam("nobody");
      ASSERT_NE(nobody, nullptr) << "no user nobody";
      ASSERT_EQ(lchown(p.c_str(), nobody->pw_uid, nobody->pw_gid), 0) << std::strerror(errno);
    }
    fs::permissions(p, fs::perms(mode));
    restricted_.push_back(p);
  }

 private:
  // The build tree may lie where nobody can't reach it (below /root, say):
  // the compiled-in binary then runs from a copy of its own.
  std::string reachable_command() {
    if (had_command_) return saved_command_;
    std::string tmpl = fs::temp_directory_path().string() + "/wmdsplit-tool-XXXXXX";
    if (mkdtemp(tmpl.data()) == nullptr) return WMDSPLIT_BIN;
    tool_dir_ = tmpl;
    fs::permissions(tool_dir_, fs::perms(0755));
    const fs::path copy = tool_dir_ / "wmdsplit";
    std::error_code ec;
    fs::copy_file(WMDSPLIT_BIN, copy, ec);
    return ec ? std::string(WMDSPLIT_BIN) : copy.string();
  }
  void restore_command() {
    if (had_command_)
      setenv("WMDSPLIT_COMMAND", saved_command_.c_str(), 1);
    else
      unsetenv("WMDSPLIT_COMMAND");
  }

  bool had_command_ = false;
  std::string saved_command_;
  fs::path tool_dir_;
  std::vector<fs::path> restricted_;
};

class ReadOnlyDirectory : public Unprivileged, public ::testing::WithParamInterface<Kind> {};

TEST_P(ReadOnlyDirectory, TheFirstFileCannotBeCreated) {
  if (dos_drive_in_memory())
    GTEST_SKIP() << "DOSBox-X's drive is a copy in memory, where every directory is writable";
  const Kind kind = GetParam();
  Archive a = make_archive(kind, sized_entries({30, 40}, 11));
  const std::string file = std::string("ro/") + archive_name(kind);
  put(file, a.bytes);
  restrict(root() / "ro", 0555);
  Tree before = snapshot(root());

  RunResult r = run_args({tool_path(root() / file)}, root());
  expect_outcome(r, failed_at(kind, 2, 0), 255, before);
}

INSTANTIATE_TEST_SUITE_P(Faults, ReadOnlyDirectory,
                         ::testing::Values(Kind::wlk, Kind::mlk, Kind::dat),
                         kind_label);

// A read-only file in the way of the second entry: the first file stays
// complete, the read-only one untouched.
TEST_F(Unprivileged, AReadOnlyFileInTheWayEndsTheRun) {
  if (dos_drive_in_memory())
    GTEST_SKIP() << "DOSBox-X's drive is a copy in memory, where every file is writable";
  Archive a = make_archive(Kind::dat, sized_entries({30, 40, 50}, 5));
  put("rw/SND.DAT", a.bytes);
  put("rw/SND001.wav", "not to be overwritten");
  restrict(root() / "rw" / "SND001.wav", 0444);
  restrict(root() / "rw", 0777);
  Split s = expected_split(a, Kind::dat, "SND", "rw/");
  Tree before = snapshot(root());

  RunResult r = run_args({tool_path(root() / "rw/SND.DAT")}, root());
  expect_outcome(r, failed_at(Kind::dat, 3, 1), 255, with(before, first_files(s, "rw/", 1)));
}

// An archive that may not be read is one that cannot be found, in either
// mode, and nothing is written.
TEST_F(Unprivileged, AnUnreadableArchiveIsNotFound) {
  Archive a = make_archive(Kind::wlk, sized_entries({30}, 9));
  const fs::path archive = put("SND.WLK", a.bytes);
  Tree before = snapshot(root());
  restrict(archive, 0000);

  RunResult args = run_args({tool_path(archive)}, root());
  RunResult typed = run_typed(tool_path(archive) + "\n", root());
  // Readable again, so that the tree can be compared.
  fs::permissions(archive, fs::perms(0644));
  expect_run(args, text::banner() + text::not_found(), 255);
  expect_run(typed, text::banner() + text::path_prompt() + text::not_found(), 255);
  EXPECT_PRED_FORMAT2(same_tree, before, snapshot(root()));
}

}  // namespace
}  // namespace e2e
