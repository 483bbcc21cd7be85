/*
 * Turns the core's results into the JSON texts the worker reads. Each public function makes its
 * own JsonWriter, opens the outermost object and lets the helpers fill it, so no state passes
 * between calls. For an opened archive or a pack, ok comes first and tells which members follow.
 * The archive a pack makes is described by the same helpers as an opened one, nested under its own
 * key.
 */
#include "answers.h"

#include "json_writer.h"

namespace wmd {

namespace {

// A sample format's three fields, named as the module names them everywhere.
void write_samples(JsonWriter& j, uint32_t channels, uint32_t bits, uint32_t rate) {
  // Members without braces: the caller holds the object open, and can put its own members beside
  // these.
  j.key("channels");
  j.number(channels);
  j.key("bitsPerSample");
  j.number(bits);
  j.key("sampleRate");
  j.number(rate);
}

// The key is already written by the caller, so exactly one value must follow on either path: null
// or an object.
void write_wave(JsonWriter& j, const EntryInfo& e) {
  if (!e.wave) {
    j.null();
    return;
  }
  j.begin_object();
  j.key("formatTag");
  j.number(e.format.format_tag);
  write_samples(j, e.format.channels, e.format.bits, e.format.sample_rate);
  j.key("blockAlign");
  j.number(e.format.block_align);
  j.key("byteRate");
  j.number(e.format.byte_rate);
  j.key("headerBytes");
  j.number(e.format.header_bytes);
  j.end_object();
}

// An entry that gets no file has no name: its number stays unused.
void write_entry(JsonWriter& j, const ArchiveContents& c, std::string_view base,
                 uint32_t index) {
  const EntryInfo info = entry_info(c, index);
  j.begin_object();
  j.key("start");
  j.number(info.start);
  j.key("length");
  j.number(info.length);
  j.key("getsFile");
  j.boolean(info.gets_file);
  j.key("name");
  if (info.gets_file)
    j.string(entry_file_name(c, base, index));
  else
    j.null();
  j.key("wave");
  write_wave(j, info);
  j.end_object();
}

// The layout is named only where the kind has more than one; the kind's
// facts go with its name, so that no front end decides by the name.
void write_contents(JsonWriter& j, const ArchiveContents& c, std::string_view base) {
  j.key("ok");
  j.boolean(true);
  j.key("kind");
  j.string(c.kind->name);
  j.key("layout");
  if (c.kind->layouts.size() > 1)
    j.string(c.layout->name);
  else
    j.null();
  j.key("holdsMidi");
  j.boolean(holds_midi(*c.kind));
  j.key("formatPerEntry");
  j.boolean(format_per_entry(*c.kind));
  j.key("kindMessage");
  j.bytes(c.kind->message);
  j.key("count");
  j.number(c.dir->entry_count);
  j.key("entries");
  j.begin_array();
  // Entries that get no file are listed too, so a position in this array is the entry's index in
  // the directory.
  for (uint32_t index = 0; index < c.dir->entry_count; ++index) write_entry(j, c, base, index);
  j.end_array();
}

// What the tool printed before it failed: the kind's message, once the kind
// was decided; and why it failed.
void write_failure(JsonWriter& j, const Failure& f, const ArchiveContents& c, const Refusal& refusal) {
  j.key("ok");
  j.boolean(false);
  j.key("code");
  j.string(f.name);
  j.key("message");
  j.bytes(f.message);
  j.key("kindMessage");
  if (c.kind != nullptr)
    j.bytes(c.kind->message);
  else
    j.null();
  j.key("kind");
  if (c.kind != nullptr)
    j.string(c.kind->name);
  else
    j.null();
  j.key("refusal");
  if (refusal.reason != nullptr)
    j.string(refusal.reason);
  else
    j.null();
  j.key("count");
  // A count of 0 is written as null, so a number here is at least 1.
  if (refusal.count != 0)
    j.number(refusal.count);
  else
    j.null();
}

// These strings are part of the answer's format, so changing one changes what the worker receives.
// With no default case, a compiler that warns of unhandled enumerators can point at a new problem
// that has no name here; the last return serves only values outside the list.
const char* problem_name(PackProblem p) {
  switch (p) {
    case PackProblem::none: return "none";
    case PackProblem::not_wave: return "not-wave";
    case PackProblem::not_midi: return "not-midi";
    case PackProblem::format_mismatch: return "format-mismatch";
    case PackProblem::cannot_hold: return "cannot-hold";
    case PackProblem::no_such_entry: return "no-such-entry";
    case PackProblem::two_files: return "two-files";
    case PackProblem::too_many: return "too-many";
    case PackProblem::too_large: return "too-large";
  }
  return "none";
}

// Shares "none" and "not-wave" with the pack problems; the two are told apart by place, as these
// go inside the nested wave object.
const char* wave_problem_name(WaveProblem p) {
  switch (p) {
    case WaveProblem::none: return "none";
    case WaveProblem::not_wave: return "not-wave";
    case WaveProblem::cut_short: return "cut-short";
    case WaveProblem::no_fmt: return "no-fmt";
    case WaveProblem::fmt_too_short: return "fmt-too-short";
    case WaveProblem::no_data: return "no-data";
    case WaveProblem::block_align: return "block-align";
    case WaveProblem::float_samples: return "float-samples";
    case WaveProblem::compressed: return "compressed";
  }
  return "none";
}

// Every member is written whatever the problem is, so a reader must choose by problem which of
// them mean something.
void write_refusal(JsonWriter& j, const PackRefusal& r) {
  j.key("ok");
  j.boolean(false);
  j.key("problem");
  j.string(problem_name(r.problem));
  j.key("input");
  j.number(r.input);
  j.key("other");
  j.number(r.other);
  j.key("limit");
  j.number(r.limit);
  j.key("index");
  j.number(r.index);
  j.key("wave");
  j.begin_object();
  j.key("problem");
  j.string(wave_problem_name(r.wave.problem));
  j.key("chunk");
  // The length is given as 4, so the chunk name needs no terminating zero, but four bytes must be
  // readable there.
  if (r.wave.chunk != nullptr)
    j.string(std::string_view(r.wave.chunk, 4));
  else
    j.null();
  j.key("formatTag");
  j.number(r.wave.format_tag);
  write_samples(j, r.wave.channels, r.wave.bits, r.wave.rate);
  j.key("blockAlign");
  j.number(r.wave.block_align);
  j.end_object();
  j.key("entry");
  j.begin_object();
  write_samples(j, r.entry.channels, r.entry.bits, r.entry.sample_rate);
  j.end_object();
}

// Each segment as [from, input, offset, length]; from: 0 the base, 1 an
// input, 2 0xFF bytes.
void write_segments(JsonWriter& j, const PackPlan& plan) {
  // Only the directory's size goes here, as its bytes leave through the sink. Segments follow it
  // without gaps, in order: after a directory of 100 bytes and a first segment of 50, the second
  // begins at 150.
  j.key("directoryBytes");
  j.number(plan.directory.size());
  j.key("size");
  j.number(plan.size);
  j.key("segments");
  j.begin_array();
  for (const PackSegment& s : plan.rest) {
    j.begin_array();
    // The enumerator's own value goes out, so reordering PackSegment::From would change the
    // meaning of the numbers.
    j.number(static_cast<uint64_t>(s.from));
    j.number(s.input);
    j.number(s.offset);
    j.number(s.length);
    j.end_array();
  }
  j.end_array();
}

}  // namespace

// The plan, the contents and the base name are read only when there is no refusal.
std::string pack_answer(const PackRefusal& refusal, const PackPlan& plan,
                        const ArchiveContents& made, std::string_view base) {
  JsonWriter j;
  j.begin_object();
  if (refusal) {
    write_refusal(j, refusal);
  } else {
    j.key("ok");
    j.boolean(true);
    write_segments(j, plan);
    j.key("archive");
    j.begin_object();
    // A planned archive that can't be read back is reported inside archive with its own ok false,
    // while the outer ok stays true.
    if (const Failure* failed = contents_failure(made))
      write_failure(j, *failed, made, {});
    else
      write_contents(j, made, base);
    j.end_object();
  }
  j.end_object();
  return j.text();
}

// The keys are the same names write_failure gives as code, so a message can be looked up by that
// code.
std::string failures_answer() {
  JsonWriter j;
  j.begin_object();
  for (const Failure& f : kFailures) {
    j.key(f.name);
    j.bytes(f.message);
  }
  j.end_object();
  return j.text();
}

// The base name is used only on success and the refusal only on failure, so a base name left from
// an earlier archive does no harm after a failed open.
std::string open_answer(const ArchiveContents& c, std::string_view base, const Refusal& refusal) {
  JsonWriter j;
  j.begin_object();
  if (const Failure* failed = contents_failure(c))
    write_failure(j, *failed, c, refusal);
  else
    write_contents(j, c, base);
  j.end_object();
  return j.text();
}

}  // namespace wmd
