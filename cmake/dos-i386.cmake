# WMDSPLIT.COM for DOS with Debian's own g++: -m16 emits real-mode code (32-bit
# operations behind size prefixes, so a 386 or later), and GNU ld writes the
# flat .COM image through the linker script in src/platform/dos/. Neither
# glibc nor libgcc is linked: both are 32-bit code, which cannot run in a
# 16-bit segment; the program brings the few runtime pieces it needs.
# The i386 headers come from g++-multilib.
set(CMAKE_SYSTEM_NAME Generic)
set(CMAKE_SYSTEM_PROCESSOR i386)
set(WMDSPLIT_DOS ON CACHE BOOL "Build WMDSPLIT.COM for DOS" FORCE)

set(CMAKE_CXX_COMPILER g++)
# The compiler checks can't link a program without the start-up code.
set(CMAKE_TRY_COMPILE_TARGET_TYPE STATIC_LIBRARY)

set(CMAKE_CXX_FLAGS_INIT
  "-m16 -march=i386 -ffreestanding -fno-exceptions -fno-rtti -fno-asynchronous-unwind-tables -fno-unwind-tables -fno-pic -fno-pie -fno-stack-protector -fno-threadsafe-statics -fno-use-cxa-atexit -fno-gnu-unique -ffunction-sections -fdata-sections")
# Small before fast: the code must fit its 64 KiB segment with room to spare.
set(CMAKE_CXX_FLAGS_RELEASE "-Os -DNDEBUG" CACHE STRING "Flags of the DOS release build")
set(CMAKE_EXE_LINKER_FLAGS_INIT "-m16 -nostdlib -static -no-pie -Wl,--gc-sections -Wl,--build-id=none -Wl,--no-check-sections")
