// Arbitrary bytes as the archive for the directory reader in every layout:
// plain, signed and extended WLK, MLK and DAT. The reader must never read or
// write out of bounds, must keep the count within its table, and must agree
// with a reading made straight from the layout tables.
#include <cstdio>
#include <cstdlib>
#include <memory>

#include "archive/directory.h"
#include "archive/kinds.h"
#include "archive/reader.h"
#include "layout_oracle.h"
#include "memory_archive.h"

namespace {

using wmd::Directory;
using wmd::fuzz::Layout;
using wmd::fuzz::OracleDirectory;

[[noreturn]] void fault(const char* what) {
  std::fprintf(stderr, "directory_fuzz: %s\n", what);
  std::abort();
}

// The tool's description of each layout the oracle knows.
struct Described {
  const wmd::ArchiveKind& kind;
  const wmd::ArchiveLayout& layout;
};

Described described(Layout layout) {
  switch (layout) {
    case Layout::plain_wlk: return {wmd::kWlk, wmd::kPlainWlk};
    case Layout::signed_wlk: return {wmd::kWlk, wmd::kSignedWlk};
    case Layout::extended_wlk: return {wmd::kWlk, wmd::kExtendedWlk};
    case Layout::mlk: return {wmd::kMlk, wmd::kMlkLayout};
    case Layout::dat: return {wmd::kDat, wmd::kDatLayout};
  }
  fault("unknown layout");
}

void check_layout(const uint8_t* data, size_t size, Layout layout) {
  wmd::fuzz::MemoryArchive file(data, size);
  wmd::ArchiveReader reader(file);
  auto dir = std::make_unique<Directory>();
  const Described d = described(layout);
  const bool ok = wmd::read_directory(reader, d.kind, d.layout, *dir);
  const OracleDirectory want = wmd::fuzz::oracle_read(data, size, layout);
  if (ok != want.readable) fault(ok ? "accepted an unreadable directory" : "refused a readable directory");
  if (!ok) return;
  if (dir->entry_count > d.kind.capacity) fault("count beyond the table");
  if (dir->entry_count != want.count) fault("wrong entry count");
  for (size_t i = 0; i < want.count; ++i) {
    const wmd::DirectoryEntry& got = dir->entries[i];
    const auto& e = want.entries[i];
    if (got.type != e.type || got.start != e.start || got.length != e.length ||
        got.sample_rate != e.hz)
      fault("record differs from the layout");
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  for (Layout layout : {Layout::plain_wlk, Layout::signed_wlk, Layout::extended_wlk,
                        Layout::mlk, Layout::dat})
    check_layout(data, size, layout);
  return 0;
}
