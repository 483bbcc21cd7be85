// CRC-32 (the ZIP and PNG polynomial) of the bytes leaving the engine, so
// that the ZIP writer needn't compute it again, slowly, in JavaScript; and
// of the files it zips that it did not write. The browser edition's only one.
#pragma once

#include <cstddef>
#include <cstdint>

namespace wmd {

// The CRC of the bytes seen so far, crc being that of the ones before
// (0 for none).
uint32_t crc32_update(uint32_t crc, const uint8_t* data, size_t n);

}  // namespace wmd
