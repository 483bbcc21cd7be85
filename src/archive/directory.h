// The entry count and the entry directory of each archive kind, read into
// tables of fixed capacity.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

#include "archive/kind.h"
#include "archive/reader.h"

namespace wmd {

struct WlkEntry {
  uint16_t type = 0;  // sample-format code
  uint32_t start = 0;
  uint32_t length = 0;
  uint32_t Hz = 0;
};

struct MlkEntry {
  uint32_t start = 0;
  uint32_t length = 0;
};

// Stored type, start, length in the archive; kept here by name.
struct DatEntry {
  uint32_t type = 0;  // read, and used nowhere
  uint32_t length = 0;
  uint32_t start = 0;
};

inline constexpr size_t kWlkCapacity = 999;
inline constexpr size_t kMlkCapacity = 256;  // the count byte holds at most 255
inline constexpr size_t kDatCapacity = 999;

struct Directory {
  uint16_t filenum = 0;
  std::array<WlkEntry, kWlkCapacity> wlk{};
  std::array<MlkEntry, kMlkCapacity> mlk{};
  std::array<DatEntry, kDatCapacity> dat{};
};

// Each reader fills dir.filenum and records 0 to filenum - 1. It fails when
// the count doesn't fit the table or the archive ends inside the count or
// inside a field that is read.
bool read_wlk_directory(ArchiveReader& fp, Signature sig, Directory& dir);
bool read_mlk_directory(ArchiveReader& fp, Directory& dir);
bool read_dat_directory(ArchiveReader& fp, Directory& dir);
bool read_directory(ArchiveReader& fp, uint8_t wlml, Signature sig, Directory& dir);

// Where entry longforx of an archive of kind wlml lies.
uint32_t entry_start(const Directory& dir, uint8_t wlml, uint32_t longforx);
uint32_t entry_length(const Directory& dir, uint8_t wlml, uint32_t longforx);

}  // namespace wmd
