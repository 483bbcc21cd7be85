#include "output/entries.h"

#include "archive/kind.h"
#include "archive/reader.h"
#include "output/data_copy.h"
#include "output/naming.h"

namespace wmd {

void read_contents(ArchiveFile& archive, std::string_view filename, ArchiveContents& c) {
  ArchiveReader reader(archive);
  c.kind = kind_of_name(filename);
  if (c.kind == nullptr) return;
  c.layout = &layout_of(*c.kind, reader);
  // A count beyond the table or an archive cut short inside its directory
  // can't be read as this kind.
  c.directory_read = read_directory(reader, *c.kind, *c.layout, *c.dir);
}

// A name of none of the six kinds and a directory that can't be read are
// the same failure to the user.
const Failure* contents_failure(const ArchiveContents& c) {
  if (c.kind == nullptr || !c.directory_read) return &failure(FailureCode::kUnknownKind);
  return nullptr;
}

EntryInfo entry_info(const ArchiveContents& c, uint32_t index) {
  const DirectoryEntry& entry = c.dir->entries[index];
  EntryInfo e;
  e.start = entry.start;
  e.length = entry.length;
  e.gets_file = entry_gets_file(c, index);
  const std::optional<WaveFormat> wave = entry_wave(*c.kind, entry);
  e.wave = wave.has_value();
  if (wave) e.format = *wave;
  return e;
}

bool entry_gets_file(const ArchiveContents& c, uint32_t index) {
  return !skip_entry(*c.kind, c.dir->entries[index]);
}

std::string entry_file_name(const ArchiveContents& c, std::string_view base, uint32_t index) {
  return output_name(base, index, c.dir->entry_count, *c.kind);
}

bool write_entry_file(RangeCopy& copy, ArchiveFile& archive, const ArchiveContents& c,
                      uint32_t index, OutputFile& out) {
  const DirectoryEntry& entry = c.dir->entries[index];
  if (c.kind->wave_header) write_wave_header(out, *c.kind, entry);
  return copy_entry_data(copy, archive, out, entry);
}

}  // namespace wmd
