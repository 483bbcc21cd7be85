// Every archive kind described once, as data: the letter that names it, the
// header and record of each of its layouts, how many entries its table
// holds, and what each entry becomes. The reader, the naming, the WAVE
// header, the engine and the archive builders all work from these tables.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>

#include "text/messages.h"

namespace wmd {

// An unsigned little-endian value at a fixed offset of a header or a record.
struct Field {
  uint8_t offset = 0;
  uint8_t width = 0;  // in bytes; 0 where a kind has no such field

  constexpr bool present() const { return width != 0; }
};

// Whether field can hold value; one the kind lacks holds anything.
constexpr bool holds(Field field, uint64_t value) {
  return field.width == 0 || field.width >= 8 || value >> (8 * field.width) == 0;
}

// Bytes that stand at a fixed offset of the header.
struct Mark {
  uint8_t offset = 0;
  std::string_view bytes;  // empty: no mark

  constexpr bool present() const { return !bytes.empty(); }
};

// The header and the record size of one layout. The header is the bytes
// before the first record; those that are neither a mark nor the count are
// spare, and so are a record's bytes outside its kind's fields: readers
// never look at spare bytes.
struct ArchiveLayout {
  const char* name;             // "plain", "signed", "extended"
  std::span<const Mark> marks;  // every one must match for the layout to apply
  Field count;                  // the number of entries
  // With a count of 0, this byte makes the count 1 (plain WLK: 0x10 at
  // offset 4, the first record's start just past one record).
  Mark single_entry;
  uint8_t first_record;  // offset of record 0, and so the header's size
  uint8_t record_size;

  // index is at most a kind's capacity, far below where this would wrap.
  constexpr uint32_t record_offset(uint32_t index) const {
    return first_record + uint32_t{record_size} * index;
  }
};

// What a record holds: the same fields in every layout of a kind.
struct RecordFields {
  Field type;         // WLK: the sample-format code; DAT: read and used nowhere
  Field start;        // offset of the entry's data in the archive
  Field length;       // of the entry's data, in bytes
  Field sample_rate;  // WLK only, samples a second
};

// The PCM format of an entry's samples.
struct SampleFormat {
  uint16_t channels;
  uint16_t bits;
  uint32_t sample_rate;
};

struct ArchiveKind {
  char letter;          // upper case; the lower-case letter names the kind too
  const char* name;     // "wlk", as the kind message and the engine say it
  const char* message;  // printed once the kind is decided
  std::span<const ArchiveLayout* const> layouts;  // tested in this order
  RecordFields fields;
  uint16_t capacity;      // records the kind's table holds
  const char* extension;  // of every entry's output file
  bool wave_header;       // bare PCM: each file gets a WAVE header first
  bool skips_empty;       // an entry of length 0 gets no file
  // For WAVE kinds whose records carry no format (DAT): every entry's; a
  // rate of 0 where the format follows from each record's type code.
  SampleFormat fixed_format;
};

// Whether the kind's entries are Standard MIDI Files, copied out as they
// are; the others hold bare PCM.
constexpr bool holds_midi(const ArchiveKind& kind) { return !kind.wave_header; }

// Whether each record gives its entry's own sample format (WLK), rather than
// the kind fixing one for all (DAT) or holding no samples (MLK).
constexpr bool format_per_entry(const ArchiveKind& kind) {
  return kind.wave_header && kind.fixed_format.sample_rate == 0;
}

// The most entries a layout can describe: its table's capacity, or less
// where the count field is too narrow (MLK's one byte).
constexpr size_t entry_limit(const ArchiveKind& kind, const ArchiveLayout& layout) {
  const size_t widest = layout.count.width >= 2 ? 0xFFFF : 0xFF;
  return kind.capacity < widest ? kind.capacity : widest;
}

// The signature of signed WLK archives, and the variant byte 3 that marks
// extended entries.
inline constexpr Mark kSignedWlkMarks[] = {{0, "WLK"}};
inline constexpr Mark kExtendedWlkMarks[] = {{0, "WLK"}, {10, "\x03"}};

// Plain: the count at 0, records of 14 bytes from offset 2.
inline constexpr ArchiveLayout kPlainWlk = {
    "plain", {}, {0, 2}, {4, "\x10"}, 2, 14};
// Signed: "WLK", five spare bytes, the count at 8, the variant byte, one
// spare byte, then records of 22 bytes (14 read, 8 spare).
inline constexpr ArchiveLayout kSignedWlk = {
    "signed", kSignedWlkMarks, {8, 2}, {}, 12, 22};
// Extended: signed with the variant byte 3; records of 34 bytes (14 read,
// 20 spare).
inline constexpr ArchiveLayout kExtendedWlk = {
    "extended", kExtendedWlkMarks, {8, 2}, {}, 12, 34};
// MLK: a count byte, then records of 9 bytes: one spare byte, start, length.
inline constexpr ArchiveLayout kMlkLayout = {"plain", {}, {0, 1}, {}, 1, 9};
// DAT: the count at 0, two spare bytes, then records of 12 bytes: type,
// start, length.
inline constexpr ArchiveLayout kDatLayout = {"plain", {}, {0, 2}, {}, 4, 12};

// The most specific first: a layout without marks is the one left.
inline constexpr const ArchiveLayout* kWlkLayouts[] = {&kExtendedWlk, &kSignedWlk, &kPlainWlk};
inline constexpr const ArchiveLayout* kMlkLayouts[] = {&kMlkLayout};
inline constexpr const ArchiveLayout* kDatLayouts[] = {&kDatLayout};

inline constexpr ArchiveKind kWlk = {
    'W', "wlk", text::kKindWlk, kWlkLayouts,
    {{0, 2}, {2, 4}, {6, 4}, {10, 4}},
    999, ".wav", true, true, {0, 0, 0}};
inline constexpr ArchiveKind kMlk = {
    'M', "mlk", text::kKindMlk, kMlkLayouts,
    {{}, {1, 4}, {5, 4}, {}},
    256, ".mid", false, false, {0, 0, 0}};
inline constexpr ArchiveKind kDat = {
    'D', "dat", text::kKindDat, kDatLayouts,
    {{0, 4}, {4, 4}, {8, 4}, {}},
    999, ".wav", true, false, {1, 16, 11025}};

inline constexpr const ArchiveKind* kArchiveKinds[] = {&kWlk, &kMlk, &kDat};

// The largest table of any kind.
inline constexpr size_t kMostEntries = 999;

// A WLK sample-format code and the samples it stands for.
struct SampleCode {
  uint16_t code;
  uint16_t channels;
  uint16_t bits;
};

// Codes match exactly, with no masks; any other code is 8-bit mono.
inline constexpr SampleCode kSampleCodes[] = {
    {0x4000, 2, 8},  {0x8000, 1, 16}, {0x80FF, 1, 16}, {0x8100, 1, 16},
    {0x81FF, 1, 16}, {0xA000, 1, 16}, {0xA0FF, 1, 16}, {0xA1FF, 1, 16},
};
inline constexpr SampleCode kOtherSampleCode = {0x0000, 1, 8};

// The format of an entry of a WAVE kind with this type and rate.
constexpr SampleFormat sample_format(const ArchiveKind& kind, uint32_t type, uint32_t rate) {
  if (kind.fixed_format.sample_rate != 0) return kind.fixed_format;
  SampleCode found = kOtherSampleCode;
  for (const SampleCode& c : kSampleCodes)
    if (c.code == type) found = c;
  return {found.channels, found.bits, rate};
}

}  // namespace wmd
