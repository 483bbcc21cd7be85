#include "archive/directory.h"

namespace wmd {

namespace {

// Plain WLK: the count at 0, records of 14 bytes from offset 2. A count of 0
// with 0x10 at offset 4 (the first record's start, just past one record)
// marks an archive of one entry.
bool read_plain_wlk_count(ArchiveReader& fp, uint16_t* count) {
  fp.seek(0);
  if (!fp.read_u16(count)) return false;
  if (*count == 0) {
    fp.seek(4);
    // Meeting the end here is no fault: the count simply stays 0.
    if (fp.read_byte() == 0x10) *count = 1;
  }
  fp.seek(2);
  return true;
}

// Signed WLK: "WLK", five bytes, the count at 8, the variant byte and one
// more, then records of 22 (or 34, extended) bytes from offset 12.
bool read_signed_wlk_count(ArchiveReader& fp, uint16_t* count) {
  fp.seek(8);
  if (!fp.read_u16(count)) return false;
  fp.skip(2);
  return true;
}

bool read_wlk_record(ArchiveReader& fp, Signature sig, WlkEntry& e) {
  if (!fp.read_u16(&e.type) || !fp.read_u32(&e.start) || !fp.read_u32(&e.length) ||
      !fp.read_u32(&e.Hz))
    return false;
  // The tails of signed and extended records are skipped, never required.
  if (sig.flag1 == 1) fp.skip(8);
  if (sig.flag2 == 1) fp.skip(12);
  return true;
}

}  // namespace

bool read_wlk_directory(ArchiveReader& fp, Signature sig, Directory& dir) {
  uint16_t count = 0;
  bool ok = sig.flag1 == 1 ? read_signed_wlk_count(fp, &count)
                           : read_plain_wlk_count(fp, &count);
  if (!ok || count > kWlkCapacity) return false;
  dir.filenum = count;
  for (uint32_t forx = 0; forx < dir.filenum; ++forx) {
    if (!read_wlk_record(fp, sig, dir.wlk[forx])) return false;
  }
  return true;
}

// MLK: a count byte, then records of 9 bytes: one unread byte, start, length.
bool read_mlk_directory(ArchiveReader& fp, Directory& dir) {
  fp.seek(0);
  uint8_t count = 0;
  if (!fp.read_u8(&count)) return false;
  dir.filenum = count;
  for (uint32_t forx = 0; forx < dir.filenum; ++forx) {
    MlkEntry& e = dir.mlk[forx];
    fp.skip(1);
    if (!fp.read_u32(&e.start) || !fp.read_u32(&e.length)) return false;
  }
  return true;
}

// DAT: the count at 0, two unread bytes, records of 12 bytes from offset 4:
// type, start, length.
bool read_dat_directory(ArchiveReader& fp, Directory& dir) {
  fp.seek(0);
  uint16_t count = 0;
  if (!fp.read_u16(&count) || count > kDatCapacity) return false;
  dir.filenum = count;
  fp.seek(4);
  for (uint32_t forx = 0; forx < dir.filenum; ++forx) {
    DatEntry& e = dir.dat[forx];
    if (!fp.read_u32(&e.type) || !fp.read_u32(&e.start) || !fp.read_u32(&e.length))
      return false;
  }
  return true;
}

bool read_directory(ArchiveReader& fp, uint8_t wlml, Signature sig, Directory& dir) {
  switch (wlml) {
    case kWlk: return read_wlk_directory(fp, sig, dir);
    case kMlk: return read_mlk_directory(fp, dir);
    case kDat: return read_dat_directory(fp, dir);
    default: return false;
  }
}

uint32_t entry_start(const Directory& dir, uint8_t wlml, uint32_t longforx) {
  switch (wlml) {
    case kWlk: return dir.wlk[longforx].start;
    case kMlk: return dir.mlk[longforx].start;
    default: return dir.dat[longforx].start;
  }
}

uint32_t entry_length(const Directory& dir, uint8_t wlml, uint32_t longforx) {
  switch (wlml) {
    case kWlk: return dir.wlk[longforx].length;
    case kMlk: return dir.mlk[longforx].length;
    default: return dir.dat[longforx].length;
  }
}

}  // namespace wmd
