// What both front ends need of an archive: its kind and directory, each
// entry's place, format and file name, and each entry's file written to a
// sink exactly as the console tool writes it.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "archive/directory.h"
#include "archive/kind.h"
#include "output/wave_header.h"
#include "platform/files.h"
#include "platform/range_copy.h"
#include "text/failures.h"

namespace wmd {

struct ArchiveContents {
  uint8_t wlml = 0;  // 0: the kind letter is none of the six
  Signature sig;
  const char* kind_message = nullptr;  // the kind decision's text
  bool directory_read = false;
  std::unique_ptr<Directory> dir = std::make_unique<Directory>();
};

// Tests the signature, decides the kind from the name (the third byte from
// its end) and reads the directory of that kind.
void read_contents(ArchiveFile& fp, std::string_view filename, ArchiveContents& c);

// The failure that ends the run for these contents, or null when the
// directory was read.
const Failure* contents_failure(const ArchiveContents& c);

struct EntryInfo {
  uint32_t start = 0;
  uint32_t length = 0;
  bool gets_file = false;  // a WLK entry of length 0 gets none
  bool wave = false;       // WLK and DAT entries become WAVE files
  WaveFormat format{};     // meaningful for WAVE entries only
};

EntryInfo entry_info(const ArchiveContents& c, uint32_t index);

// The file an entry gets under base name out1.
std::string entry_file_name(const ArchiveContents& c, std::string_view out1, uint32_t index);

// The whole file of one entry: the WAVE header and data chunk size for WLK
// and DAT, then the entry's bytes (0xFF past the archive's end). False when
// a write to out fails; out is left open.
bool write_entry_file(RangeCopy& copy, ArchiveFile& fp, const ArchiveContents& c,
                      uint32_t index, OutputFile& out);

}  // namespace wmd
