// What the compiler and the standard library headers expect of libstdc++
// and libsupc++ in a program without exceptions: each of these marks a
// fault that cannot be reported, and ends the run as any failure does.
#include "platform/dos/runtime.h"

extern "C" {
void* __dso_handle = nullptr;
[[noreturn]] void __cxa_pure_virtual() { dos_exit(255); }
// Static objects are never destroyed: DOS takes all memory back at the end.
int atexit(void (*)()) { return 0; }
[[noreturn]] void abort() { dos_exit(255); }
}

namespace std {
[[noreturn]] void __throw_bad_alloc() { dos_out_of_memory(); }
[[noreturn]] void __throw_bad_array_new_length() { dos_out_of_memory(); }
[[noreturn]] void __throw_length_error(const char*) { dos_exit(255); }
[[noreturn]] void __throw_logic_error(const char*) { dos_exit(255); }
[[noreturn]] void __throw_out_of_range(const char*) { dos_exit(255); }
[[noreturn]] void __throw_out_of_range_fmt(const char*, ...) { dos_exit(255); }
[[noreturn]] void __throw_invalid_argument(const char*) { dos_exit(255); }
[[noreturn]] void __throw_bad_function_call() { dos_exit(255); }
}  // namespace std
