// The interrupt-safe output protocol, once for every system. An output file
// is the interrupt's to remove from the moment it is created until it is
// closed complete or removed, and each of those steps runs under one
// interrupt::Hold: an interrupt finds the file either named to it or gone,
// never half way. Each system plugs in its own primitives as a class with
//   Handle, Name       the open file and its name as the system takes them;
//   kClosed            the Handle of no file;
//   create(name)       creates or empties the file, kClosed when it can't;
//   create_new(name, taken)  creates it only where no file has the name,
//                      kClosed when it can't, *taken set when one has
//                      (temporary files only);
//   rename(from, to)   replaces to by from (temporary files only);
//   write(h, data, n)  writes all n bytes, false when any is lost;
//   close(h)           false when the system reports written data lost;
//   remove(name)
//   watch(name, h)     names the file to the interrupt (with its handle
//                      where the system must close a file to remove it);
//                      false when it can't be kept;
//   closed()           the interrupt's handle is gone (before the forget);
//   descriptor(h)      what the platform's own copy writes to (the POSIX
//                      descriptor, the DOS handle), else kNoDescriptor.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "platform/buffered_output.h"
#include "platform/interrupt.h"
#include "text/path_terms.h"

namespace wmd {

template <class System>
class WatchedOutput final : public BufferedOutput {
 public:
  using Handle = typename System::Handle;
  WatchedOutput(Handle handle, size_t capacity) : BufferedOutput(capacity), handle_(handle) {}
  ~WatchedOutput() override {
    if (handle_ != System::kClosed) System::close(handle_);
  }
  int descriptor() const override { return System::descriptor(handle_); }

 private:
  bool write_all(const uint8_t* data, size_t n) override { return System::write(handle_, data, n); }

  bool release() override {
    interrupt::Hold hold;
    const bool ok = handle_ == System::kClosed || System::close(handle_);
    handle_ = System::kClosed;
    System::closed();
    // Only a complete file stops being the interrupt's to remove; one that
    // failed stays so until the run has removed it.
    if (ok && !failed()) interrupt::forget();
    return ok;
  }

  Handle handle_;
};

namespace watched {

// Names the file just created to the interrupt; under the caller's Hold.
template <class System>
std::unique_ptr<OutputFile> adopt(typename System::Handle handle,
                                  const typename System::Name& name, size_t capacity) {
  if (handle == System::kClosed) return nullptr;
  if (!System::watch(name, handle)) {
    System::close(handle);
    System::remove(name);
    return nullptr;
  }
  return std::make_unique<WatchedOutput<System>>(handle, capacity);
}

}  // namespace watched

// Creates name, or empties it; null when it can't be created or named to
// the interrupt (then it is removed again).
template <class System>
std::unique_ptr<OutputFile> create_watched(const typename System::Name& name,
                                           size_t capacity = kOutputBufferBytes) {
  interrupt::Hold hold;
  return watched::adopt<System>(System::create(name), name, capacity);
}

// The same for a name that no file may have yet; *taken says when one had.
template <class System>
std::unique_ptr<OutputFile> create_watched_new(const typename System::Name& name, bool* taken,
                                               size_t capacity = kOutputBufferBytes) {
  interrupt::Hold hold;
  *taken = false;
  return watched::adopt<System>(System::create_new(name, taken), name, capacity);
}

// A new file beside target, under a name no file has yet: target's
// directory, a dot (so that listings pass it over), its name, the process's
// number and an attempt's, then ".tmp". to_name turns the run's bytes into
// the system's name; the chosen name goes in *name.
template <class System, class ToName>
std::unique_ptr<OutputFile> create_watched_temporary(const std::string& target, PathRules rules,
                                                     unsigned long process, ToName to_name,
                                                     std::string* name) {
  const std::optional<size_t> last = last_separator(target, rules);
  const size_t cut = last ? *last + 1 : has_drive_prefix(target, rules) ? 2 : 0;
  const std::string dir = target.substr(0, cut);
  const std::string file = target.substr(cut);
  for (unsigned attempt = 0; attempt < 100; ++attempt) {
    const std::string candidate = dir + "." + file + "." + std::to_string(process) + "-" +
                                  std::to_string(attempt) + ".tmp";
    bool taken = false;
    std::unique_ptr<OutputFile> out = create_watched_new<System>(to_name(candidate), &taken);
    if (out) *name = candidate;
    if (out || !taken) return out;
  }
  return nullptr;
}

// Closes out and puts it in place of to, as one step to the interrupt; on
// any failure from is removed and to stays as it was.
template <class System>
bool commit_watched(std::unique_ptr<OutputFile> out, const typename System::Name& from,
                    const typename System::Name& to) {
  interrupt::Hold hold;
  const bool ok = out->close() && System::rename(from, to);
  if (!ok) System::remove(from);
  interrupt::forget();
  return ok;
}

// Removes an incomplete file, which then is no longer the interrupt's.
template <class System>
void remove_watched(const typename System::Name& name) {
  interrupt::Hold hold;
  System::remove(name);
  interrupt::forget();
}

}  // namespace wmd
