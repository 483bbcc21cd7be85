#include "platform/int21-dos.h"

#include "platform/dos/runtime.h"

namespace wmd::dos {

extern "C" void dos_int21(Registers* r);

// Registers are read and written through EBP, whose segment is SS, so that
// DS can change for the call. SS:ESP is kept in the code segment.
asm(R"(
  .text
  .globl dos_int21
dos_int21:
  pushl %ebp
  pushl %ebx
  pushl %esi
  pushl %edi
  movl 20(%esp), %ebp
  pushw %ds
  pushl %ebp
  movw %ss, %cs:1f
  movl %esp, %cs:2f
  movw 14(%ebp), %es
  movw 0(%ebp), %ax
  movw 2(%ebp), %bx
  movw 4(%ebp), %cx
  movw 6(%ebp), %dx
  movw 8(%ebp), %si
  movw 10(%ebp), %di
  movw 12(%ebp), %ds
  int $0x21
  movw %cs:1f, %ss
  movl %cs:2f, %esp
  popl %ebp
  pushfw
  popw 16(%ebp)
  movw %ax, 0(%ebp)
  movw %bx, 2(%ebp)
  movw %cx, 4(%ebp)
  movw %dx, 6(%ebp)
  movw %si, 8(%ebp)
  movw %di, 10(%ebp)
  movw %ds, 12(%ebp)
  movw %es, 14(%ebp)
  popw %ds
  pushw %ds
  popw %es
  popl %edi
  popl %esi
  popl %ebx
  popl %ebp
  retl
1: .word 0
2: .long 0
)");

// 3Fh and 40h on a buffer anywhere, with no Registers to fill and read
// back: the copy makes two of these a block, and DOSBox's default speed
// runs 3,000 instructions a millisecond. Every register but EAX, ECX and
// EDX is as it was; AX, or -1 with the carry set.
extern "C" int dos_transfer(uint16_t function, uint16_t handle, uint16_t seg, uint16_t off,
                            uint16_t n);
asm(R"(
  .text
  .globl dos_transfer
dos_transfer:
  pushl %ebx
  pushl %esi
  pushl %edi
  pushl %ebp
  pushw %ds
  pushw %es
  movw 24(%esp), %ax
  movw 28(%esp), %bx
  movw 36(%esp), %dx
  movw 40(%esp), %cx
  movw 32(%esp), %ds
  int $0x21
  popw %es
  popw %ds
  popl %ebp
  popl %edi
  popl %esi
  popl %ebx
  jnc 1f
  movl $-1, %eax
  retl
1:
  movzwl %ax, %eax
  retl
)");

// The calls that take no more than AX, BX, CX, DX, SI and DI and answer
// in AX and the carry, on the program's own segments: without Registers to
// fill and read back, a call costs a fifth of the instructions, and the run
// makes several for every file. AX, or -1 with the carry set.
extern "C" int dos_call(uint16_t ax, uint16_t bx, uint16_t cx, uint16_t dx, uint16_t si,
                        uint16_t di);
asm(R"(
  .text
  .globl dos_call
dos_call:
  pushl %ebx
  pushl %esi
  pushl %edi
  movw 16(%esp), %ax
  movw 20(%esp), %bx
  movw 24(%esp), %cx
  movw 28(%esp), %dx
  movw 32(%esp), %si
  movw 36(%esp), %di
  # DOS leaves the carry as it found it where a call can't fail (0Bh, 07h).
  clc
  int $0x21
  popl %edi
  popl %esi
  popl %ebx
  jc 1f
  movzwl %ax, %eax
  retl
1:
  movl $-1, %eax
  retl
)");

void int21(Registers& r) {
  if (r.ds == 0) r.ds = dos_data_segment;
  if (r.es == 0) r.es = dos_data_segment;
  dos_int21(&r);
}

namespace {

Registers with_path(uint16_t ax, const char* path) {
  Registers r;
  r.ax = ax;
  r.dx = offset_of(path);
  return r;
}

}  // namespace

int open_read(const char* path) { return dos_call(0x3D00, 0, 0, offset_of(path), 0, 0); }

int create(const char* path) { return dos_call(0x3C00, 0, 0, offset_of(path), 0, 0); }

int read(int handle, void* buf, uint16_t n) {
  return dos_call(0x3F00, static_cast<uint16_t>(handle), n, offset_of(buf), 0, 0);
}

int write(int handle, const void* buf, uint16_t n) {
  return dos_call(0x4000, static_cast<uint16_t>(handle), n, offset_of(buf), 0, 0);
}

int read_far(int handle, uint16_t seg, uint16_t off, uint16_t n) {
  return dos_transfer(0x3F00, static_cast<uint16_t>(handle), seg, off, n);
}

int write_far(int handle, uint16_t seg, uint16_t off, uint16_t n) {
  return dos_transfer(0x4000, static_cast<uint16_t>(handle), seg, off, n);
}

int64_t size_of(int handle) {
  Registers r;
  r.ax = 0x4202;
  r.bx = static_cast<uint16_t>(handle);
  int21(r);
  return r.carry() ? -1 : static_cast<int64_t>(static_cast<uint32_t>(r.dx) << 16 | r.ax);
}

int64_t date_and_time(int handle) {
  Registers r;
  r.ax = 0x5700;
  r.bx = static_cast<uint16_t>(handle);
  int21(r);
  return r.carry() ? -1 : static_cast<int64_t>(static_cast<uint32_t>(r.dx) << 16 | r.cx);
}

int device_info(int handle) {
  Registers r;
  r.ax = 0x4400;
  r.bx = static_cast<uint16_t>(handle);
  int21(r);
  return r.carry() ? -1 : r.dx;
}

// Bit 7: a device, not a file; bits 0 and 1: the console's input and output.
bool is_console_input(int handle) {
  const int info = device_info(handle);
  return info >= 0 && (info & 0x81) == 0x81;
}

bool is_console_output(int handle) {
  const int info = device_info(handle);
  return info >= 0 && (info & 0x82) == 0x82;
}

bool key_waiting() { return (dos_call(0x0B00, 0, 0, 0, 0, 0) & 0xFF) != 0; }

uint8_t read_key() { return static_cast<uint8_t>(dos_call(0x0700, 0, 0, 0, 0, 0)); }

uint16_t allocate(uint16_t paragraphs) {
  Registers r;
  r.ax = 0x4800;
  r.bx = paragraphs;
  int21(r);
  return r.carry() ? 0 : r.ax;
}

uint16_t largest_block() {
  Registers r;
  r.ax = 0x4800;
  r.bx = 0xFFFF;
  int21(r);
  return r.carry() ? r.bx : 0xFFFF;
}

bool release(uint16_t segment) {
  Registers r;
  r.ax = 0x4900;
  r.es = segment;
  int21(r);
  return !r.carry();
}

unsigned country() {
  // Where DOS puts the country's formats, which are not needed.
  uint8_t formats[34];
  Registers r;
  r.ax = 0x3800;
  r.dx = offset_of(formats);
  int21(r);
  return r.carry() ? 0 : r.bx;
}

bool seek(int handle, uint32_t offset) {
  return dos_call(0x4200, static_cast<uint16_t>(handle), static_cast<uint16_t>(offset >> 16),
                  static_cast<uint16_t>(offset), 0, 0) >= 0;
}

bool close(int handle) { return dos_call(0x3E00, static_cast<uint16_t>(handle), 0, 0, 0, 0) >= 0; }

bool remove(const char* path) { return dos_call(0x4100, 0, 0, offset_of(path), 0, 0) >= 0; }

int attributes(const char* path) {
  Registers r = with_path(0x4300, path);
  int21(r);
  return r.carry() ? -1 : r.cx;
}

bool is_absent(const char* path) {
  Registers r = with_path(0x4300, path);
  int21(r);
  return r.carry() && (r.ax == 2 || r.ax == 3);
}

bool change_directory(const char* path) {
  Registers r = with_path(0x3B00, path);
  int21(r);
  return !r.carry();
}

void select_drive(unsigned drive) {
  Registers r;
  r.ax = 0x0E00;
  r.dx = static_cast<uint16_t>(drive);
  int21(r);
}

bool true_name(const char* path, char (&out)[128]) {
  return dos_call(0x6000, 0, 0, 0, offset_of(path), offset_of(out)) >= 0;
}

bool execute(const char* program, const uint8_t* tail) {
  // The parameter block: environment (0: a copy of this one), the command
  // tail, and the two FCBs, for which the program's own in its PSP serve.
  uint16_t block[7] = {0,
                       offset_of(tail), dos_data_segment,
                       0x5C, dos_psp_segment,
                       0x6C, dos_psp_segment};
  Registers r = with_path(0x4B00, program);
  r.bx = offset_of(block);
  int21(r);
  return !r.carry();
}

}  // namespace wmd::dos
