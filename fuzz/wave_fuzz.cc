// Arbitrary bytes as a WAVE file for wmdpack's reader: it must never read
// out of bounds, and what it accepts must be PCM whose data chunk lies
// whole within the file and whose block align fits its channels and bits.
#include <cstdio>
#include <cstdlib>

#include "memory_archive.h"
#include "output/wave_reader.h"

namespace {

[[noreturn]] void fault(const char* what) {
  std::fprintf(stderr, "wave_fuzz: %s\n", what);
  std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  wmd::fuzz::MemoryArchive file(data, size);
  const wmd::WaveFacts f = wmd::read_wave(file);
  if (f.problem != wmd::WaveProblem::none) return 0;
  if (f.format_tag != 1) fault("accepted samples that are not PCM");
  if (f.data_start < 20 || f.data_start + f.data_length > size) fault("data outside the file");
  if (f.channels == 0 || f.block_align != f.channels * ((f.bits + 7) / 8))
    fault("accepted an inconsistent block align");
  return 0;
}
