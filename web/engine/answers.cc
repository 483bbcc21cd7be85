#include "answers.h"

#include "json_writer.h"

namespace wmd {

namespace {

const char* kind_name(uint8_t wlml) {
  if (wlml == kWlk) return "wlk";
  if (wlml == kMlk) return "mlk";
  return "dat";
}

const char* layout_name(Signature s) {
  if (s.flag1 == 0) return "plain";
  return s.flag2 == 0 ? "signed" : "extended";
}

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
  j.number(e.format.rate);
  j.key("blockAlign");
  j.number(e.format.block_align);
  j.key("byteRate");
  j.number(e.format.byte_rate);
  j.key("headerBytes");
  j.number(e.format.header_bytes);
  j.end_object();
}

// An entry that gets no file has no name: its number stays unused.
void write_entry(JsonWriter& j, const ArchiveContents& c, std::string_view out1,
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
    j.string(entry_file_name(c, out1, index));
  else
    j.null();
  j.key("wave");
  write_wave(j, info);
  j.end_object();
}

void write_contents(JsonWriter& j, const ArchiveContents& c, std::string_view out1) {
  j.key("ok");
  j.boolean(true);
  j.key("kind");
  j.string(kind_name(c.wlml));
  j.key("layout");
  if (c.wlml == kWlk)
    j.string(layout_name(c.sig));
  else
    j.null();
  j.key("kindMessage");
  j.bytes(c.kind_message);
  j.key("count");
  j.number(c.dir->filenum);
  j.key("entries");
  j.begin_array();
  for (uint32_t index = 0; index < c.dir->filenum; ++index) write_entry(j, c, out1, index);
  j.end_array();
}

// What the tool printed before it failed: the kind's message, once the kind
// was decided.
void write_failure(JsonWriter& j, const Failure& f, const ArchiveContents& c) {
  j.key("ok");
  j.boolean(false);
  j.key("code");
  j.string(f.name);
  j.key("message");
  j.bytes(f.message);
  j.key("kindMessage");
  if (c.wlml != 0)
    j.bytes(c.kind_message);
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

std::string open_answer(const ArchiveContents& c, std::string_view out1) {
  JsonWriter j;
  j.begin_object();
  if (const Failure* failed = contents_failure(c))
    write_failure(j, *failed, c);
  else
    write_contents(j, c, out1);
  j.end_object();
  return j.text();
}

}  // namespace wmd
