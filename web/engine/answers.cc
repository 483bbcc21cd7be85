#include "answers.h"

#include "json_writer.h"

namespace wmd {

namespace {

void write_wave(JsonWriter& j, const EntryInfo& e) {
  if (!e.wave) {
    j.null();
    return;
  }
  j.begin_object();
  j.key("formatTag");
  j.number(e.format.format_tag);
  j.key("channels");
  j.number(e.format.channels);
  j.key("bitsPerSample");
  j.number(e.format.bits);
  j.key("sampleRate");
  j.number(e.format.sample_rate);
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

// The layout is named only where the kind has more than one.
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
  j.key("kindMessage");
  j.bytes(c.kind->message);
  j.key("count");
  j.number(c.dir->entry_count);
  j.key("entries");
  j.begin_array();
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
  if (refusal.count != 0)
    j.number(refusal.count);
  else
    j.null();
}

}  // namespace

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
