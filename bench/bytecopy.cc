// The naive design, for comparison: every entry copied one byte at a time
// through stdio, behind a header of 44 zero bytes.
//
//   bytecopy ARCHIVE OUTPREFIX FIRST SIZE COUNT
#include <cstdio>
#include <cstdlib>

int main(int argc, char** argv) {
  if (argc != 6) return 2;
  FILE* in = std::fopen(argv[1], "rb");
  if (in == nullptr) return 1;
  long first = std::atol(argv[3]), size = std::atol(argv[4]), count = std::atol(argv[5]);
  char name[4096];
  for (long i = 0; i < count; ++i) {
    std::snprintf(name, sizeof name, "%s%03ld.wav", argv[2], i);
    FILE* out = std::fopen(name, "wb");
    if (out == nullptr) return 1;
    for (int h = 0; h < 44; ++h) std::putc(0, out);
    std::fseek(in, first + i * size, SEEK_SET);
    for (long n = 0; n < size; ++n) std::putc(std::getc(in), out);
    std::fclose(out);
  }
  std::fclose(in);
  return 0;
}
