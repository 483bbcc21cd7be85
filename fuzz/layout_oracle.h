// A second, deliberately naive reading of the four directory layouts, straight
// from their byte tables: what a correct reader must find in a given archive.
// The fuzz targets hold the tool's readers and its whole run against it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace wmd::fuzz {

enum class Layout { plain_wlk, signed_wlk, extended_wlk, mlk, dat };

struct OracleEntry {
  uint32_t type = 0;
  uint32_t start = 0;
  uint32_t length = 0;
  uint32_t hz = 0;
  size_t length_at = 0;  // offset of the length field in the archive
};

struct OracleDirectory {
  // False when the count doesn't fit the table or the archive ends inside
  // the count or inside a record's fields.
  bool readable = false;
  uint32_t count = 0;
  std::vector<OracleEntry> entries;
};

OracleDirectory oracle_read(const uint8_t* data, size_t size, Layout layout);

// The layout a tool run must use for an archive of this kind letter and
// these first bytes; false when the letter names no kind.
bool oracle_layout(uint8_t kind_letter, const uint8_t* data, size_t size, Layout* layout);

}  // namespace wmd::fuzz
