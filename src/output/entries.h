// What both front ends need of an archive: its kind and directory, each
// entry's place, format and file name, and each entry's file written to a
// sink exactly as the console tool writes it.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "archive/directory.h"
#include "archive/kinds.h"
#include "output/wave_header.h"
#include "platform/files.h"
#include "platform/range_copy.h"
#include "text/failures.h"

namespace wmd {

struct ArchiveContents {
  const ArchiveKind* kind = nullptr;  // null: the kind letter is none of the six
  const ArchiveLayout* layout = nullptr;  // the kind's layout this archive has
  bool directory_read = false;
  // Default-initialised (no parentheses): its table isn't cleared first.
  std::unique_ptr<Directory> dir{new Directory};
};

// Decides the kind from the name (the third byte from its end), the layout
// from the archive's first bytes, and reads the directory so laid out.
void read_contents(ArchiveFile& archive, std::string_view filename, ArchiveContents& c);

// The failure that ends the run for these contents, or null when the
// directory was read.
const Failure* contents_failure(const ArchiveContents& c);

struct EntryInfo {
  uint32_t start = 0;
  uint32_t length = 0;
  bool gets_file = false;  // an empty entry of a kind that skips them gets none
  bool wave = false;       // entries of the kinds with a WAVE header
  WaveFormat format{};     // meaningful for WAVE entries only
};

EntryInfo entry_info(const ArchiveContents& c, uint32_t index);

// Whether the entry gets a file: entry_info's gets_file alone, for the
// loop over every entry.
bool entry_gets_file(const ArchiveContents& c, uint32_t index);

// The file an entry gets under this base name.
std::string entry_file_name(const ArchiveContents& c, std::string_view base, uint32_t index);

// The whole file of one entry: the WAVE header and data chunk size where
// the kind has them, then the entry's bytes (0xFF past the archive's end). False when
// a write to out fails; out is left open.
bool write_entry_file(RangeCopy& copy, ArchiveFile& archive, const ArchiveContents& c,
                      uint32_t index, OutputFile& out);

}  // namespace wmd
