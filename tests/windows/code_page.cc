// Prints the system's ANSI code page (1252 on an English system, 932 on a
// Japanese one) and a newline.
#define WIN32_LEAN_AND_MEAN
#include <windows.h>

#include <cstdio>

int main() {
  std::printf("%u\n", GetACP());
  return 0;
}
