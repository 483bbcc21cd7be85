#include "output/entries.h"

#include "archive/reader.h"
#include "output/data_copy.h"
#include "output/naming.h"

namespace wmd {

void read_contents(ArchiveFile& fp, std::string_view filename, ArchiveContents& c) {
  ArchiveReader reader(fp);
  c.sig = test_signature(reader);
  const KindDecision kind = decide_kind(filename);
  c.wlml = kind.wlml;
  c.kind_message = kind.message;
  // A count beyond the table or an archive cut short inside its directory
  // can't be read as this kind.
  c.directory_read = c.wlml != 0 && read_directory(reader, c.wlml, c.sig, *c.dir);
}

// A name of none of the six kinds and a directory that can't be read are
// the same failure to the user.
const Failure* contents_failure(const ArchiveContents& c) {
  if (c.wlml == 0 || !c.directory_read) return &failure(FailureCode::kUnknownKind);
  return nullptr;
}

EntryInfo entry_info(const ArchiveContents& c, uint32_t index) {
  EntryInfo e;
  e.start = entry_start(*c.dir, c.wlml, index);
  e.length = entry_length(*c.dir, c.wlml, index);
  e.gets_file = !skip_entry(c.wlml, *c.dir, index);
  const std::optional<WaveFormat> wave = entry_wave(c.wlml, *c.dir, index);
  e.wave = wave.has_value();
  if (wave) e.format = *wave;
  return e;
}

std::string entry_file_name(const ArchiveContents& c, std::string_view out1, uint32_t index) {
  return output_name(out1, index, c.dir->filenum, c.wlml);
}

bool write_entry_file(RangeCopy& copy, ArchiveFile& fp, const ArchiveContents& c,
                      uint32_t index, OutputFile& out) {
  if (entry_wave(c.wlml, *c.dir, index)) write_wave_header(out, c.wlml, *c.dir, index);
  return copy_entry_data(copy, fp, out, c.wlml, *c.dir, index);
}

}  // namespace wmd
