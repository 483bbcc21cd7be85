// Which entries get a file, what each file is called, and creating it.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "archive/directory.h"
#include "platform/platform.h"

namespace wmd {

// A WLK entry of length 0 gets no file, and its number stays unused.
bool skip_entry(uint8_t wlml, const Directory& dir, uint32_t longforx);

// The base name, the index as three or more digits unless the archive has a
// single entry, and ".wav" or ".mid".
std::string output_name(std::string_view out1, uint32_t longforx, uint16_t filenum,
                        uint8_t wlml);

// Creates the file, emptying one of the same name; null when it can't be
// created, or when the name leads back to the archive itself, which must
// never be emptied.
std::unique_ptr<OutputFile> create_entry_file(Platform& sys, const ArchiveFile& fp,
                                              const std::string& fileout);

}  // namespace wmd
