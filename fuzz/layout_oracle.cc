/*
 * Works out what a directory holds by plain arithmetic on byte offsets, giving the values the fuzz
 * targets compare against. oracle_layout picks the layout from the kind letter and the first
 * bytes; oracle_read then takes that layout's Shape, reads the count and walks the records at a
 * fixed stride.
 */
#include "layout_oracle.h"

namespace wmd::fuzz {

namespace {

struct Shape {
  size_t count_at;
  size_t count_width;
  size_t first_record;
  size_t stride;
  size_t fields_end;  // bytes of each record that are read
  size_t capacity;
};

Shape shape_of(Layout layout) {
  switch (layout) {
    case Layout::plain_wlk: return {0, 2, 2, 14, 14, 999};
    case Layout::signed_wlk: return {8, 2, 12, 22, 14, 999};
    case Layout::extended_wlk: return {8, 2, 12, 34, 14, 999};
    case Layout::mlk: return {0, 1, 1, 9, 9, 256};
    case Layout::dat: return {0, 2, 4, 12, 12, 999};
  }
  return {};
}

// Little-endian; width must be at most 4, or the shift would run past the 32 bits of v.
uint32_t le(const uint8_t* p, size_t width) {
  uint32_t v = 0;
  for (size_t i = 0; i < width; ++i) v |= static_cast<uint32_t>(p[i]) << (8 * i);
  return v;
}

OracleEntry record_at(const uint8_t* data, size_t at, Layout layout) {
  OracleEntry e;
  const uint8_t* r = data + at;
  switch (layout) {
    case Layout::mlk:
      e.start = le(r + 1, 4);
      e.length_at = at + 5;
      break;
    case Layout::dat:
      e.type = le(r, 4);
      e.start = le(r + 4, 4);
      e.length_at = at + 8;
      break;
    default:
      e.type = le(r, 2);
      e.start = le(r + 2, 4);
      e.length_at = at + 6;
      e.hz = le(r + 10, 4);
      break;
  }
  e.length = le(data + e.length_at, 4);
  return e;
}

}  // namespace

OracleDirectory oracle_read(const uint8_t* data, size_t size, Layout layout) {
  OracleDirectory d;
  const Shape s = shape_of(layout);
  if (size < s.count_at + s.count_width) return d;
  d.count = le(data + s.count_at, s.count_width);
  // Plain WLK: a count of 0 with 0x10 at offset 4 means one entry.
  if (layout == Layout::plain_wlk && d.count == 0 && size > 4 && data[4] == 0x10) d.count = 1;
  if (d.count > s.capacity) return d;
  for (uint32_t i = 0; i < d.count; ++i) {
    const size_t at = s.first_record + s.stride * i;
    // Only the fields that are read must lie inside the archive: record 2 of a signed WLK starts
    // at 12 + 22 * 2 = 56 and needs 70 bytes, not 78. On this return the records already read stay
    // in entries, though readable is false.
    if (at + s.fields_end > size) return d;
    d.entries.push_back(record_at(data, at, layout));
  }
  d.readable = true;
  return d;
}

bool oracle_layout(uint8_t kind_letter, const uint8_t* data, size_t size, Layout* layout) {
  switch (kind_letter) {
    case 'm': case 'M': *layout = Layout::mlk; return true;
    case 'd': case 'D': *layout = Layout::dat; return true;
    case 'w': case 'W': break;
    default: return false;
  }
  const bool signed_archive = size >= 3 && data[0] == 'W' && data[1] == 'L' && data[2] == 'K';
  if (!signed_archive)
    *layout = Layout::plain_wlk;
  else if (size > 10 && data[10] == 3)
    *layout = Layout::extended_wlk;
  else
    *layout = Layout::signed_wlk;
  return true;
}

}  // namespace wmd::fuzz
