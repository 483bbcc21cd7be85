#include "output/naming.h"

namespace wmd {

bool skip_entry(uint8_t wlml, const Directory& dir, uint32_t longforx) {
  return wlml == kWlk && dir.wlk[longforx].length == 0;
}

std::string output_name(std::string_view out1, uint32_t longforx, uint16_t filenum,
                        uint8_t wlml) {
  const std::string out2 = std::to_string(longforx);
  std::string fileout(out1);
  if (filenum != 1) {
    if (longforx < 10)
      fileout += "00";
    else if (longforx < 100)
      fileout += "0";
    fileout += out2;
  }
  fileout += wlml == kMlk ? ".mid" : ".wav";
  return fileout;
}

std::unique_ptr<OutputFile> create_entry_file(Platform& sys, const ArchiveFile& fp,
                                              const std::string& fileout) {
  if (fp.is_same_file(fileout)) return nullptr;
  return sys.create_output(fileout);
}

}  // namespace wmd
