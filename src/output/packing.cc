/*
 * Plans an archive first and writes it afterwards. Both planners go through take, which checks an
 * input and picks the bytes, code and rate an entry gets from it, and both fill a PackPlan with
 * the directory's bytes and an ordered list of segments. A changed copy lays new data over the old
 * or appends it; a new archive puts its inputs one after another. write_plan then streams
 * directory and segments, so it needs the same inputs in the same order as the planner had.
 */
#include "output/packing.h"

#include <algorithm>
#include <array>
#include <memory>
#include <optional>

#include "archive/archive_writer.h"
#include "output/midi_check.h"

namespace wmd {

namespace {

// What an entry takes from one input file.
struct Taken {
  // Counted in the input file: the data chunk's start for a WAVE file, 0 for a MIDI file. The type
  // and rate below are what the entry's record will hold.
  uint64_t offset = 0;
  uint32_t length = 0;
  uint32_t type = 0;
  uint32_t sample_rate = 0;
};

bool same_samples(const SampleFormat& a, const WaveFacts& w) {
  return a.channels == w.channels && a.bits == w.bits && a.sample_rate == w.rate;
}

// A sample-format code of the kind for the file's channels and bits: the
// entry's own where it already means them.
std::optional<uint32_t> code_for(const ArchiveKind& kind, uint32_t own, const WaveFacts& w) {
  const SampleFormat mine = sample_format(kind, own, w.rate);
  if (mine.channels == w.channels && mine.bits == w.bits) return own;
  for (const SampleCode& c : kSampleCodes)
    if (c.channels == w.channels && c.bits == w.bits) return c.code;
  if (kOtherSampleCode.channels == w.channels && kOtherSampleCode.bits == w.bits)
    return kOtherSampleCode.code;
  return std::nullopt;
}

// What entry (its type and rate; for a new archive those of nothing yet)
// takes from the file, or why it can't.
PackRefusal take(const ArchiveKind& kind, const DirectoryEntry* entry, ArchiveFile& file,
                 const PackOptions& options, Taken& taken) {
  PackRefusal r;
  if (holds_midi(kind)) {
    if (!is_standard_midi(file)) r.problem = PackProblem::not_midi;
    const uint64_t size = file.size();
    // Checked even after not_midi, which it then replaces. The length below is cut to 32 bits, but
    // both planners drop taken on a refusal.
    if (size > kLargestArchive) r.problem = PackProblem::too_large;
    taken = {0, static_cast<uint32_t>(size), entry ? entry->type : 0, 0};
    return r;
  }
  r.wave = read_wave(file);
  if (r.wave.problem != WaveProblem::none) {
    r.problem = PackProblem::not_wave;
    return r;
  }
  taken = {r.wave.data_start, r.wave.data_length, entry ? entry->type : 0,
           entry ? entry->sample_rate : 0};
  // Where the kind fixes the format, the file must match it. Where each entry has its own, a
  // differing file can change an existing entry only with take_format set; a new entry simply
  // takes the file's format.
  const bool fixed = !format_per_entry(kind);
  if (entry != nullptr) {
    r.entry = sample_format(kind, entry->type, entry->sample_rate);
    if (same_samples(r.entry, r.wave)) return r;
    if (fixed || !options.take_format) {
      r.problem = PackProblem::format_mismatch;
      return r;
    }
  } else if (fixed) {
    r.entry = kind.fixed_format;
    if (!same_samples(r.entry, r.wave)) r.problem = PackProblem::format_mismatch;
    return r;
  }
  // A new entry has no code of its own, so kOtherSampleCode's is tried first in its place.
  const std::optional<uint32_t> code =
      code_for(kind, entry ? entry->type : kOtherSampleCode.code, r.wave);
  if (!code) {
    r.problem = PackProblem::cannot_hold;
    return r;
  }
  taken.type = *code;
  taken.sample_rate = r.wave.rate;
  return r;
}

// Whether the base's bytes at start equal the file's taken bytes.
bool same_bytes(ArchiveFile& base, uint64_t start, ArchiveFile& file, const Taken& t) {
  constexpr size_t kBlock = 64 * 1024;
  std::unique_ptr<uint8_t[]> a(new uint8_t[kBlock]);
  std::unique_ptr<uint8_t[]> b(new uint8_t[kBlock]);
  // A short read on either side counts as a difference. 100,000 bytes are compared as 65,536 and
  // then 34,464; a length of 0 is equal without a read.
  for (uint64_t done = 0; done < t.length;) {
    const size_t want = static_cast<size_t>(std::min<uint64_t>(kBlock, t.length - done));
    if (base.read_at(start + done, a.get(), want) != want ||
        file.read_at(t.offset + done, b.get(), want) != want ||
        !std::equal(a.get(), a.get() + want, b.get()))
      return false;
    done += want;
  }
  return true;
}

// A count or record the kind's fields can't hold: the plans check counts,
// sizes and codes first, so this is the writer's last word, where it
// would otherwise keep only the value's low bytes.
PackRefusal unheld(size_t input, uint32_t index) {
  PackRefusal r;
  r.problem = PackProblem::cannot_hold;
  r.input = input;
  r.index = index;
  return r;
}

struct Range {
  uint64_t begin, end;
  // Ends are exclusive, so 0 to 10 and 10 to 20 don't touch. An empty range strictly inside
  // another does, but one at its very start or end doesn't.
  bool touches(const Range& o) const { return begin < o.end && o.begin < end; }
};

}  // namespace

// Settles which input goes to which entry, then what each gives, then where it goes, and only then
// builds the segments. A refusal up to the size checks leaves plan as it was; a later one leaves
// it partly filled.
PackRefusal plan_changed_copy(const ArchiveContents& base, ArchiveFile& base_file,
                              std::span<const Replacement> replacements,
                              std::span<ArchiveFile* const> inputs, const PackOptions& options,
                              PackPlan& plan) {
  const ArchiveKind& kind = *base.kind;
  const ArchiveLayout& layout = *base.layout;
  const uint32_t count = base.dir->entry_count;
  const uint64_t base_size = base_file.size();

  // Which input replaces each entry, refused before anything is read.
  std::vector<std::optional<size_t>> by_entry(count);
  for (const Replacement& r : replacements) {
    if (r.index >= count) {
      PackRefusal no;
      no.problem = PackProblem::no_such_entry;
      no.input = r.input;
      no.index = r.index;
      return no;
    }
    if (by_entry[r.index]) {
      PackRefusal twice;
      twice.problem = PackProblem::two_files;
      twice.input = r.input;
      twice.other = *by_entry[r.index];
      twice.index = r.index;
      return twice;
    }
    by_entry[r.index] = r.input;
  }

  std::vector<DirectoryEntry> entries(base.dir->entries.begin(),
                                      base.dir->entries.begin() + count);
  std::vector<std::optional<Taken>> taken(count);
  for (uint32_t i = 0; i < count; ++i) {
    if (!by_entry[i]) continue;
    Taken t;
    PackRefusal r = take(kind, &entries[i], *inputs[*by_entry[i]], options, t);
    if (r) {
      r.input = *by_entry[i];
      r.index = i;
      return r;
    }
    const DirectoryEntry& e = entries[i];
    // An unchanged entry stays out of taken and so counts as kept below. One that reaches past the
    // base's end never does, since its missing bytes can't be compared.
    const bool unchanged = t.length == e.length && t.type == e.type &&
                           t.sample_rate == e.sample_rate &&
                           uint64_t{e.start} + e.length <= base_size &&
                           same_bytes(base_file, e.start, *inputs[*by_entry[i]], t);
    if (!unchanged) taken[i] = t;
  }

  // Bytes that must stay: the directory, and every entry kept as it is.
  const uint64_t header_end = directory_end(layout, count);
  // With the directory in the list, a record that points into it can't have new data laid over the
  // header or records.
  std::vector<Range> kept = {{0, header_end}};
  // Appended data goes past every kept entry, even one reaching beyond the
  // base's end, so that none of them takes in another's data: the gap gets
  // the 0xFF a split reads there.
  uint64_t kept_end = base_size;
  for (uint32_t i = 0; i < count; ++i) {
    if (taken[i]) continue;
    kept.push_back({entries[i].start, uint64_t{entries[i].start} + entries[i].length});
    kept_end = std::max(kept_end, uint64_t{entries[i].start} + entries[i].length);
  }
  uint64_t end = base_size;
  struct Placed {
    uint64_t at;
    uint32_t index;
  };
  std::vector<Placed> in_place, appended;
  for (uint32_t i = 0; i < count; ++i) {
    if (!taken[i]) continue;
    const Range old{entries[i].start, uint64_t{entries[i].start} + entries[i].length};
    const Range wanted{old.begin, old.begin + taken[i]->length};
    // Data stays in its old place when it is no longer than before, lies within the base and is
    // clear of every kept range. Old data at 1000 to 1500 makes room for 400 new bytes, while 600
    // go to the end. Ranges placed here join kept, so entries that shared bytes don't overwrite
    // each other.
    bool fits = wanted.end <= old.end && wanted.end <= base_size;
    for (const Range& k : kept) fits = fits && !k.touches(wanted);
    uint64_t at = old.begin;
    if (fits) {
      in_place.push_back({at, i});
      kept.push_back(wanted);
    } else {
      end = std::max(end, kept_end);
      at = end;
      appended.push_back({at, i});
      end += taken[i]->length;
    }
    // Must come before the record is filled in below, where at is narrowed to 32 bits.
    if (end > kLargestArchive || at > kLargestArchive) {
      PackRefusal big;
      big.problem = PackProblem::too_large;
      big.input = *by_entry[i];
      big.index = i;
      return big;
    }
    entries[i].start = static_cast<uint32_t>(at);
    entries[i].length = taken[i]->length;
    entries[i].type = taken[i]->type;
    entries[i].sample_rate = taken[i]->sample_rate;
  }
  // Still needed when nothing is replaced: end is then the base's size, and the loop above has
  // checked nothing.
  if (end > kLargestArchive) {
    PackRefusal big;
    big.problem = PackProblem::too_large;
    return big;
  }

  // The base's first bytes with the changed records written in.
  plan = {};
  plan.directory.resize(static_cast<size_t>(std::min(header_end, base_size)));
  if (base_file.read_at(0, plan.directory.data(), plan.directory.size()) !=
      plan.directory.size()) {
    PackRefusal gone;
    gone.problem = PackProblem::too_large;
    return gone;
  }
  for (uint32_t i = 0; i < count; ++i)
    if (taken[i] && !set_record(plan.directory, kind, layout, i, entries[i]))
      return unheld(*by_entry[i], i);
  keep_single_entry(plan.directory, layout, count);

  // The rest of the base, with the data that goes in place laid over it.
  std::sort(in_place.begin(), in_place.end(),
            [](const Placed& a, const Placed& b) { return a.at < b.at; });
  // Segments carry no target offset, so they must follow in rising order without gaps; at is how
  // far the new archive is covered. With a directory of 100 bytes, a base of 1000 and 50 new bytes
  // at 300, they are base 100 to 300, the input's 50, then base 350 to 1000.
  uint64_t at = plan.directory.size();
  for (const Placed& p : in_place) {
    if (p.at > at) plan.rest.push_back({PackSegment::From::base, 0, at, p.at - at});
    const Taken& t = *taken[p.index];
    if (t.length > 0)
      plan.rest.push_back({PackSegment::From::input, *by_entry[p.index], t.offset, t.length});
    // An empty entry can share its start with a longer one sorted before it; the maximum keeps at
    // from stepping back into data already covered.
    at = std::max(at, p.at + t.length);
  }
  if (base_size > at) plan.rest.push_back({PackSegment::From::base, 0, at, base_size - at});
  // This matches the step of end up to kept_end above. A base of 5000 bytes with a kept entry
  // reaching 5200 needs 200 fill bytes, or the appended data would land before the offsets in its
  // records.
  if (!appended.empty() && kept_end > base_size)
    plan.rest.push_back({PackSegment::From::fill, 0, 0, kept_end - base_size});
  for (const Placed& p : appended) {
    const Taken& t = *taken[p.index];
    if (t.length > 0)
      plan.rest.push_back({PackSegment::From::input, *by_entry[p.index], t.offset, t.length});
  }
  plan.size = end;
  return {};
}

PackRefusal plan_new_archive(const ArchiveKind& kind, std::span<ArchiveFile* const> inputs,
                             const PackOptions& options, PackPlan& plan) {
  // The last layout listed is the default; signed_layout has no effect on a kind with a single
  // layout.
  const ArchiveLayout& layout =
      options.signed_layout && kind.layouts.size() > 1 ? kSignedWlk : *kind.layouts.back();
  if (inputs.size() > entry_limit(kind, layout)) {
    PackRefusal many;
    many.problem = PackProblem::too_many;
    many.limit = entry_limit(kind, layout);
    return many;
  }
  const uint32_t count = static_cast<uint32_t>(inputs.size());
  std::vector<DirectoryEntry> entries(count);
  plan = {};
  // The directory's size follows from the count alone, so every start is known before it is built.
  // With its end at 100 and inputs giving 40 and 60 bytes, the entries start at 100 and 140 and
  // the archive is 200 bytes long.
  uint64_t end = directory_end(layout, count);
  for (uint32_t i = 0; i < count; ++i) {
    Taken t;
    PackRefusal r = take(kind, nullptr, *inputs[i], options, t);
    if (!r && end + t.length > kLargestArchive) r.problem = PackProblem::too_large;
    if (r) {
      r.input = i;
      r.index = i;
      return r;
    }
    entries[i] = {t.type, static_cast<uint32_t>(end), t.length, t.sample_rate};
    // An empty input still gets its record, but no segment.
    if (t.length > 0) plan.rest.push_back({PackSegment::From::input, i, t.offset, t.length});
    end += t.length;
  }
  std::optional<std::vector<uint8_t>> directory = new_directory(kind, layout, entries);
  if (!directory) return unheld(0, 0);
  plan.directory = std::move(*directory);
  plan.size = end;
  return {};
}

// base may be null for a plan from plan_new_archive, which makes no base segments.
bool write_plan(const PackPlan& plan, ArchiveFile* base, std::span<ArchiveFile* const> inputs,
                RangeCopy& copy, OutputFile& out) {
  if (!out.write(plan.directory.data(), plan.directory.size())) return false;
  std::array<uint8_t, 4096> ones;
  ones.fill(0xFF);
  for (const PackSegment& s : plan.rest) {
    switch (s.from) {
      case PackSegment::From::base:
        // The narrowing loses nothing: the planners hold the whole archive to 4 GiB - 1, so no
        // segment is longer.
        if (!copy.copy_range(*base, s.offset, static_cast<uint32_t>(s.length), out)) return false;
        break;
      case PackSegment::From::input:
        if (!copy.copy_range(*inputs[s.input], s.offset, static_cast<uint32_t>(s.length), out))
          return false;
        break;
      case PackSegment::From::fill:
        // Written in pieces of the buffer's size: 5000 bytes go out as 4096 and 904.
        for (uint64_t done = 0; done < s.length;) {
          const size_t n = static_cast<size_t>(std::min<uint64_t>(ones.size(), s.length - done));
          if (!out.write(ones.data(), n)) return false;
          done += n;
        }
        break;
    }
  }
  return true;
}

}  // namespace wmd
