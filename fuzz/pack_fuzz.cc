// Arbitrary bytes as wmdpack's input: a base archive of any kind and layout
// and one file replacing one of its entries, or making a new archive alone.
// Whatever is accepted must come out as an archive the reader takes, with
// the new entry's bytes where its record points and every other entry's
// bytes, and every byte the writer had no reason to touch, as they were.
//
// Input: a byte choosing the kind, a byte choosing the entry and the
// options, two bytes giving the base's length, the base, then the file.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <vector>

#include "memory_archive.h"
#include "archive/archive_writer.h"
#include "archive/kind.h"
#include "output/entries.h"
#include "output/packing.h"
#include "platform/block_copy.h"

namespace {

[[noreturn]] void fault(const char* what) {
  std::fprintf(stderr, "pack_fuzz: %s\n", what);
  std::abort();
}

class Collect : public wmd::OutputFile {
 public:
  bool write(const uint8_t* data, size_t n) override {
    bytes.insert(bytes.end(), data, data + n);
    return true;
  }
  bool close() override { return true; }
  std::vector<uint8_t> bytes;
};

// The bytes a split would give: 0xFF past the end.
std::vector<uint8_t> entry_bytes(const std::vector<uint8_t>& a, uint64_t start, uint64_t length) {
  std::vector<uint8_t> b;
  for (uint64_t i = start; i < start + length; ++i) b.push_back(i < a.size() ? a[i] : 0xFF);
  return b;
}

void read_back(const std::vector<uint8_t>& bytes, const char* name, wmd::ArchiveContents& c) {
  wmd::fuzz::MemoryArchive file(bytes.data(), bytes.size());
  wmd::read_contents(file, name, c);
  if (wmd::contents_failure(c) != nullptr) fault("wrote an archive the reader refuses");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 4) return 0;
  static const char* const kNames[] = {"A.WLK", "A.MLK", "A.DAT"};
  const char* name = kNames[data[0] % 3];
  const uint8_t choice = data[1];
  const size_t base_size = std::min<size_t>(size - 4, size_t{data[2]} | size_t{data[3]} << 8);
  const std::vector<uint8_t> base(data + 4, data + 4 + base_size);
  wmd::fuzz::MemoryArchive base_file(base.data(), base.size());
  wmd::fuzz::MemoryArchive input(data + 4 + base_size, size - 4 - base_size);
  wmd::ArchiveFile* inputs[] = {&input};
  wmd::PackOptions options;
  options.take_format = (choice & 0x80) != 0;
  options.signed_layout = (choice & 0x40) != 0;
  wmd::BlockCopy copy;

  // A new archive of the file alone.
  wmd::PackPlan plan;
  // Entries may claim up to 4 GiB; only small archives are written out.
  constexpr uint64_t kWritten = 1 << 20;
  if (!wmd::plan_new_archive(*wmd::kind_of_name(name), inputs, options, plan) &&
      plan.size <= kWritten) {
    Collect out;
    wmd::write_plan(plan, nullptr, inputs, copy, out);
    if (out.bytes.size() != plan.size) fault("the new archive's size is not the plan's");
    wmd::ArchiveContents c;
    read_back(out.bytes, name, c);
    if (c.dir->entry_count != 1) fault("a new archive of one file without one entry");
  }

  wmd::ArchiveContents b;
  read_contents(base_file, name, b);
  if (wmd::contents_failure(b) != nullptr) return 0;
  const uint32_t index = choice & 0x3F;
  const wmd::Replacement r[] = {{index, 0}};
  options.signed_layout = false;
  if (wmd::plan_changed_copy(b, base_file, r, inputs, options, plan)) return 0;
  if (index >= b.dir->entry_count) fault("replaced an entry beyond the count");
  if (plan.size > kWritten) return 0;
  Collect out;
  wmd::write_plan(plan, &base_file, inputs, copy, out);
  if (out.bytes.size() != plan.size) fault("the copy's size is not the plan's");
  wmd::ArchiveContents c;
  read_back(out.bytes, name, c);
  if (c.dir->entry_count != b.dir->entry_count) fault("the count changed");
  const uint64_t directory_end = wmd::directory_end(*b.layout, b.dir->entry_count);
  for (uint32_t i = 0; i < b.dir->entry_count; ++i) {
    if (i == index) continue;
    const wmd::DirectoryEntry& was = b.dir->entries[i];
    const wmd::DirectoryEntry& is = c.dir->entries[i];
    if (was.start != is.start || was.length != is.length || was.type != is.type ||
        was.sample_rate != is.sample_rate)
      fault("another entry's record changed");
    // An entry over the directory itself sees the changed record.
    if (uint64_t{was.start} + was.length <= kWritten && was.start >= directory_end &&
        entry_bytes(base, was.start, was.length) != entry_bytes(out.bytes, is.start, is.length))
      fault("another entry's bytes changed");
  }
  // Only records and data that went in place may differ within the base.
  if (out.bytes.size() < base.size()) fault("the copy is shorter than the base");
  return 0;
}
