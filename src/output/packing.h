// Putting files back into an archive: which bytes of which file an entry
// takes (the data chunk of a WAVE file in the entry's format, a Standard
// MIDI File whole), where each goes, and the archive written from that plan.
// The console's wmdpack and the page's engine both pack through here.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "archive/directory.h"
#include "archive/kinds.h"
#include "output/entries.h"
#include "output/wave_reader.h"
#include "platform/files.h"
#include "platform/range_copy.h"

namespace wmd {

struct PackOptions {
  bool take_format = false;    // a WLK entry takes the WAVE file's rate and format
  bool signed_layout = false;  // a new WLK archive in the signed layout
};

enum class PackProblem {
  none,
  not_wave,         // for a kind of WAVE entries; wave.problem says more
  not_midi,
  format_mismatch,  // the file's format is not the entry's
  cannot_hold,      // no sample-format code of the kind means the file's
  no_such_entry,    // an entry number beyond the count
  two_files,        // a second file for one entry
  too_many,         // more entries than the kind's layout holds
  too_large,        // the archive would pass 4 GiB - 1
};

struct PackRefusal {
  PackProblem problem = PackProblem::none;
  size_t input = 0;     // the file refused, an index into the inputs
  size_t other = 0;     // two_files: the first file for the entry
  size_t limit = 0;     // too_many: the most entries the layout holds
  uint32_t index = 0;   // the entry
  WaveFacts wave;       // the WAVE file's facts (its problem, or its format)
  SampleFormat entry{};  // format_mismatch: the entry's format

  explicit operator bool() const { return problem != PackProblem::none; }
};

// An entry to be replaced by inputs[input].
struct Replacement {
  uint32_t index;
  size_t input;
};

// Where a run of the new archive's bytes comes from, in the order written.
struct PackSegment {
  enum class From { base, input, fill } from;  // fill: 0xFF bytes
  size_t input = 0;
  uint64_t offset = 0;  // in the base or the input
  uint64_t length = 0;
};

struct PackPlan {
  std::vector<uint8_t> directory;  // the archive's first bytes: header and records
  std::vector<PackSegment> rest;   // everything after them
  uint64_t size = 0;
};

// The largest archive whose every offset and length fits the records.
inline constexpr uint64_t kLargestArchive = 0xFFFFFFFFu;

// The base archive with some entries replaced: every byte it has kept but
// the replaced records' fields; each new entry's data where the old data
// was when it fits without touching bytes another record points into, else
// at the end. An entry given its very own bytes stays as it is.
PackRefusal plan_changed_copy(const ArchiveContents& base, ArchiveFile& base_file,
                              std::span<const Replacement> replacements,
                              std::span<ArchiveFile* const> inputs, const PackOptions& options,
                              PackPlan& plan);

// A new archive of the kind holding the inputs in their order: WLK plain
// (or signed), its entries' codes and rates those of the WAVE files.
PackRefusal plan_new_archive(const ArchiveKind& kind, std::span<ArchiveFile* const> inputs,
                             const PackOptions& options, PackPlan& plan);

// Writes the plan to out; false when a write fails.
bool write_plan(const PackPlan& plan, ArchiveFile* base, std::span<ArchiveFile* const> inputs,
                RangeCopy& copy, OutputFile& out);

}  // namespace wmd
