// Writes the archive kinds' description as JSON, for the JavaScript that
// builds archives for the page's tests: the same letters, layouts, fields
// and capacities the tool reads by, from the one table they live in.
//
//   kinds_table OUT.json
#include <cstdio>
#include <string>

#include "archive/kinds.h"
#include "json_writer.h"

namespace {

using wmd::JsonWriter;

// An absent field gets no key at all, so a reader tests for the key, not for null. The function
// writes key and value both, and needs an object open.
void field(JsonWriter& j, const char* name, wmd::Field f) {
  if (!f.present()) return;
  j.key(name);
  j.begin_object();
  j.key("offset");
  j.number(f.offset);
  j.key("width");
  j.number(f.width);
  j.end_object();
}

// Writes a value only: the caller has just written a key, as for singleEntry, or has an array
// open, as for marks.
void mark(JsonWriter& j, const wmd::Mark& m) {
  j.begin_object();
  j.key("offset");
  j.number(m.offset);
  j.key("bytes");
  j.bytes(m.bytes);
  j.end_object();
}

void layout(JsonWriter& j, const wmd::ArchiveLayout& l) {
  j.begin_object();
  j.key("name");
  j.string(l.name);
  j.key("marks");
  j.begin_array();
  for (const wmd::Mark& m : l.marks) mark(j, m);
  j.end_array();
  field(j, "count", l.count);
  // Unlike the optional fields, this key is written for every layout, with null where there is no
  // such mark.
  j.key("singleEntry");
  if (l.single_entry.present())
    mark(j, l.single_entry);
  else
    j.null();
  j.key("firstRecord");
  j.number(l.first_record);
  j.key("recordSize");
  j.number(l.record_size);
  j.end_object();
}

// Adds one member, keyed by the kind's name, to the object main holds open, so two kinds must not
// share a name.
void kind(JsonWriter& j, const wmd::ArchiveKind& k) {
  j.key(k.name);
  j.begin_object();
  j.key("letter");
  j.string(std::string(1, k.letter));
  j.key("layouts");
  j.begin_array();
  for (const wmd::ArchiveLayout* l : k.layouts) layout(j, *l);
  j.end_array();
  j.key("fields");
  j.begin_object();
  field(j, "type", k.fields.type);
  field(j, "start", k.fields.start);
  field(j, "length", k.fields.length);
  field(j, "sampleRate", k.fields.sample_rate);
  j.end_object();
  j.key("capacity");
  j.number(k.capacity);
  j.key("extension");
  j.string(k.extension);
  j.key("waveHeader");
  j.boolean(k.wave_header);
  j.key("skipsEmpty");
  j.boolean(k.skips_empty);
  j.end_object();
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: kinds_table OUT.json\n");
    return 2;
  }
  JsonWriter j;
  j.begin_object();
  for (const wmd::ArchiveKind* k : wmd::kArchiveKinds) kind(j, *k);
  j.end_object();
  const std::string& text = j.text();
  FILE* f = std::fopen(argv[1], "wb");
  // The tests run left to right, so a null file is never written to. Closing counts as part of
  // writing, since buffered bytes may reach the disk only then and a full disk may show only
  // there.
  if (f == nullptr || std::fwrite(text.data(), 1, text.size(), f) != text.size() ||
      std::fclose(f) != 0) {
    std::fprintf(stderr, "kinds_table: cannot write %s\n", argv[1]);
    return 1;
  }
  return 0;
}
