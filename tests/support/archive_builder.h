// Archives for the tests, the benchmark and the sample, laid out from the
// kinds' own descriptions: the marks and the count in the header, each
// record's fields where its kind puts them, and the entries' data behind
// the directory unless an entry says where it lies. Spare bytes get junk,
// so that a reader that looks at them shows, unless zeros are asked for.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "archive/kinds.h"

namespace archive_builder {

using wmd::ArchiveKind;
using wmd::ArchiveLayout;

// One record's values; fields the kind's records don't have are not written.
struct Record {
  uint32_t type = 0;
  uint32_t start = 0;
  uint32_t length = 0;
  uint32_t sample_rate = 0;
};

struct Options {
  std::optional<uint32_t> count;  // written instead of the number of records
  bool zero_spare = false;        // spare bytes 0 rather than junk
};

// Every byte value a careless reader might trip on, and never 3 (the
// variant byte of extended WLK entries).
inline uint8_t junk(size_t offset) {
  static constexpr uint8_t kJunk[] = {0x11, 0x0A, 0x0D, 0xFF, 0x80, 0xEE, 0xA5, 0x1A};
  return kJunk[offset % sizeof kJunk];
}

inline void put_field(std::vector<uint8_t>& bytes, size_t base, wmd::Field field, uint32_t value) {
  for (size_t i = 0; i < field.width; ++i)
    bytes[base + field.offset + i] = static_cast<uint8_t>(value >> (8 * i));
}

inline bool marks_stand(const std::vector<uint8_t>& bytes, const ArchiveLayout& layout) {
  for (const wmd::Mark& m : layout.marks) {
    if (bytes.size() < m.offset + m.bytes.size()) return false;
    for (size_t i = 0; i < m.bytes.size(); ++i)
      if (bytes[m.offset + i] != static_cast<uint8_t>(m.bytes[i])) return false;
  }
  return true;
}

// The header and the records alone.
inline std::vector<uint8_t> directory(const ArchiveKind& kind, const ArchiveLayout& layout,
                                      const std::vector<Record>& records, const Options& options = {}) {
  std::vector<uint8_t> b(layout.record_offset(static_cast<uint32_t>(records.size())));
  for (size_t i = 0; i < b.size(); ++i) b[i] = options.zero_spare ? 0 : junk(i);
  for (const wmd::Mark& m : layout.marks)
    for (size_t i = 0; i < m.bytes.size(); ++i) b[m.offset + i] = static_cast<uint8_t>(m.bytes[i]);
  put_field(b, 0, layout.count, options.count.value_or(static_cast<uint32_t>(records.size())));
  const wmd::RecordFields& f = kind.fields;
  for (uint32_t i = 0; i < records.size(); ++i) {
    const size_t at = layout.record_offset(i);
    put_field(b, at, f.type, records[i].type);
    put_field(b, at, f.start, records[i].start);
    put_field(b, at, f.length, records[i].length);
    put_field(b, at, f.sample_rate, records[i].sample_rate);
  }
  // The kind's layouts are tested most specific first: no earlier one may
  // fit what was meant as this one.
  for (const ArchiveLayout* earlier : kind.layouts) {
    if (earlier == &layout) break;
    if (marks_stand(b, *earlier))
      throw std::logic_error(std::string("a ") + layout.name + " archive that reads as " +
                             earlier->name);
  }
  return b;
}

struct Entry {
  std::vector<uint8_t> data;
  uint32_t type = 0;
  uint32_t sample_rate = 0;
  std::optional<uint32_t> start;   // default: behind the directory and the data before it
  std::optional<uint32_t> length;  // default: the data's size
};

// An entry whose data lies behind the directory.
inline Entry entry(std::vector<uint8_t> data, uint32_t type = 0, uint32_t sample_rate = 0) {
  return {std::move(data), type, sample_rate, std::nullopt, std::nullopt};
}

struct Built {
  std::vector<uint8_t> bytes;
  std::vector<Record> records;  // as written, starts and lengths resolved
};

// The directory, then the data of every entry that doesn't say where it lies.
inline Built archive(const ArchiveKind& kind, const ArchiveLayout& layout,
                     const std::vector<Entry>& entries, const Options& options = {}) {
  Built a;
  uint32_t next = layout.record_offset(static_cast<uint32_t>(entries.size()));
  for (const Entry& e : entries) {
    const uint32_t size = static_cast<uint32_t>(e.data.size());
    a.records.push_back({e.type, e.start.value_or(next), e.length.value_or(size), e.sample_rate});
    if (!e.start) next += size;
  }
  a.bytes = directory(kind, layout, a.records, options);
  for (const Entry& e : entries)
    if (!e.start) a.bytes.insert(a.bytes.end(), e.data.begin(), e.data.end());
  return a;
}

}  // namespace archive_builder
