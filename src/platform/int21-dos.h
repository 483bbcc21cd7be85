// The DOS services the tool uses, each one function of int 21h.
#pragma once

#include <cstddef>
#include <cstdint>

namespace wmd::dos {

struct Registers {
  uint16_t ax = 0, bx = 0, cx = 0, dx = 0, si = 0, di = 0;
  uint16_t ds = 0, es = 0;  // 0: the program's data segment
  uint16_t flags = 0;
  bool carry() const { return (flags & 1) != 0; }
};

// Calls int 21h with these registers and returns them as DOS left them.
// SS:SP is kept across the call, which EXEC may not do.
void int21(Registers& r);

// Data offsets, as every pointer in the program is one.
inline uint16_t offset_of(const void* p) {
  return static_cast<uint16_t>(reinterpret_cast<uintptr_t>(p));
}

// Handle functions; -1 on failure.
int open_read(const char* path);     // 3Dh, read access
int create(const char* path);        // 3Ch, normal attributes
// 3Fh and 40h: bytes moved (fewer on the end of the file or a full disk),
// -1 on failure. n at most 0xFFFF.
int read(int handle, void* buf, uint16_t n);
int write(int handle, const void* buf, uint16_t n);
bool seek(int handle, uint32_t offset);  // 42h from the start
bool close(int handle);                  // 3Eh
bool remove(const char* path);           // 41h
// 4300h: the file's attributes, -1 when there is no such file.
int attributes(const char* path);
inline constexpr int kDirectoryAttribute = 0x10;
// 4300h: true where DOS finds neither the file nor its directory (errors 2
// and 3); false where it finds it, or fails for another reason.
bool is_absent(const char* path);
bool change_directory(const char* path);  // 3Bh
void select_drive(unsigned drive);        // 0Eh, 0 is A
// 3Fh and 40h with a buffer at seg:off, outside the data segment.
int read_far(int handle, uint16_t seg, uint16_t off, uint16_t n);
int write_far(int handle, uint16_t seg, uint16_t off, uint16_t n);
// 4202h: the file's size, leaving the handle at its end; -1 on failure.
int64_t size_of(int handle);
// 5700h: the file's date (high half) and time (low half); -1 on failure.
int64_t date_and_time(int handle);
// 4400h: the handle's device information word, -1 on failure.
int device_info(int handle);
// Whether the handle is the console device for input (or for output).
bool is_console_input(int handle);
bool is_console_output(int handle);
// 0Bh: whether a key waits; DOS raises int 23h here on Ctrl-C.
bool key_waiting();
// 07h: the next key, without echo and without DOS's Ctrl-C check.
uint8_t read_key();
inline constexpr uint8_t kCtrlC = 0x03;
// 48h: a block of memory of paragraphs; its segment, or 0 when DOS has
// no such block. largest_block() is the most 48h can give.
uint16_t allocate(uint16_t paragraphs);
uint16_t largest_block();
// Gives the block at segment back to DOS (49h).
bool release(uint16_t segment);
// 3800h: the country code DOS reports (81 is Japan).
unsigned country();
// 60h: the canonical form of path (at most 127 bytes and a NUL) in out.
bool true_name(const char* path, char (&out)[128]);
// 4B00h: runs program with the command tail (length byte, text, CR).
bool execute(const char* program, const uint8_t* tail);

}  // namespace wmd::dos
