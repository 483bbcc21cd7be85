// An interrupted run must not leave an incomplete output file that looks
// like a good one. The platform names the file being written here from the
// moment it is created until it is closed complete or removed; an interrupt
// in between removes it by that name before the process ends.
#pragma once

#include <string>

namespace wmd::interrupt {

// Holds off interrupts for its lifetime, so that creating a file and naming
// it here, or closing it and forgetting it, happen as one step: an interrupt
// that comes meanwhile takes effect once the hold ends.
class Hold {
 public:
  Hold();
  ~Hold();
  Hold(const Hold&) = delete;
  Hold& operator=(const Hold&) = delete;
};

// Names the output file being written; false when the name is too long to
// be kept (no such file can be created anyway). Call under a Hold. POSIX
// takes the name as the system's bytes, Windows as UTF-16.
bool watch(const std::string& name);
bool watch(const std::wstring& name);
// The file is complete, or already removed. Call under a Hold.
void forget();

}  // namespace wmd::interrupt
