// Arbitrary bytes as the archive for every directory reader: each WLK flag
// combination, MLK and DAT. A reader must never read or write out of bounds,
// must keep the count within its table, and must agree with a reading made
// straight from the layout tables.
#include <cstdio>
#include <cstdlib>
#include <memory>

#include "archive/directory.h"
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

size_t capacity(Layout layout) {
  return layout == Layout::mlk ? wmd::kMlkCapacity : wmd::kWlkCapacity;
}

// Entry i as the tool's tables hold it, in the oracle's terms.
wmd::fuzz::OracleEntry tool_entry(const Directory& dir, Layout layout, size_t i) {
  switch (layout) {
    case Layout::mlk: return {0, dir.mlk[i].start, dir.mlk[i].length, 0};
    case Layout::dat: return {dir.dat[i].type, dir.dat[i].start, dir.dat[i].length, 0};
    default: return {dir.wlk[i].type, dir.wlk[i].start, dir.wlk[i].length, dir.wlk[i].Hz};
  }
}

bool read_with(Layout layout, wmd::ArchiveReader& reader, Directory& dir) {
  switch (layout) {
    case Layout::plain_wlk: return wmd::read_wlk_directory(reader, {0, 0}, dir);
    case Layout::signed_wlk: return wmd::read_wlk_directory(reader, {1, 0}, dir);
    case Layout::extended_wlk: return wmd::read_wlk_directory(reader, {1, 1}, dir);
    case Layout::mlk: return wmd::read_mlk_directory(reader, dir);
    case Layout::dat: return wmd::read_dat_directory(reader, dir);
  }
  return false;
}

void check_layout(const uint8_t* data, size_t size, Layout layout) {
  wmd::fuzz::MemoryArchive file(data, size);
  wmd::ArchiveReader reader(file);
  auto dir = std::make_unique<Directory>();
  const bool ok = read_with(layout, reader, *dir);
  const OracleDirectory want = wmd::fuzz::oracle_read(data, size, layout);
  if (ok != want.readable) fault(ok ? "accepted an unreadable directory" : "refused a readable directory");
  if (!ok) return;
  if (dir->filenum > capacity(layout)) fault("count beyond the table");
  if (dir->filenum != want.count) fault("wrong entry count");
  for (size_t i = 0; i < want.count; ++i) {
    const auto got = tool_entry(*dir, layout, i);
    const auto& e = want.entries[i];
    if (got.type != e.type || got.start != e.start || got.length != e.length || got.hz != e.hz)
      fault("record differs from the layout");
  }
}

// Extended entries without the signature never happen in a run, but the
// reader takes the flags as given and must stay in bounds all the same.
void check_unsigned_extended(const uint8_t* data, size_t size) {
  wmd::fuzz::MemoryArchive file(data, size);
  wmd::ArchiveReader reader(file);
  auto dir = std::make_unique<Directory>();
  if (wmd::read_wlk_directory(reader, {0, 1}, *dir) && dir->filenum > wmd::kWlkCapacity)
    fault("count beyond the table");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  for (Layout layout : {Layout::plain_wlk, Layout::signed_wlk, Layout::extended_wlk,
                        Layout::mlk, Layout::dat})
    check_layout(data, size, layout);
  check_unsigned_extended(data, size);
  return 0;
}
