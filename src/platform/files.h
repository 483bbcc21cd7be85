// The archive and the output files as the tool reads and writes them.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace wmd {

// What a file answers that has no descriptor for the platform's own copy
// (a test's, the browser's, a wrapped one): its data then moves through the
// block copy.
inline constexpr int kNoDescriptor = -1;

// An archive opened for binary reading.
class ArchiveFile {
 public:
  virtual ~ArchiveFile() = default;
  // Reads up to n bytes at offset into buf and returns how many were read:
  // fewer than n at the end of the file (or on a read error), 0 beyond it.
  virtual size_t read_at(uint64_t offset, uint8_t* buf, size_t n) = 0;
  // True when path names this very file, by any name or link.
  virtual bool is_same_file(const std::string& path) const = 0;
  // The file's size in bytes. The default finds it by reading, in as many
  // one-byte reads as the size has bits; the platforms ask the system.
  virtual uint64_t size();
  // The descriptor the copy inside the kernel reads from (on DOS the
  // handle the DOS copy reads from).
  virtual int descriptor() const { return kNoDescriptor; }
};

// An output file, created empty for binary writing.
class OutputFile {
 public:
  virtual ~OutputFile() = default;
  // Writes n bytes; false once any byte of the file could not be written.
  virtual bool write(const uint8_t* data, size_t n) = 0;
  // Flushes and closes the file; false if any byte written to it was lost.
  virtual bool close() = 0;
  // Writes out what is held back, so that the file stands at the end of the
  // data; false once any byte was lost.
  virtual bool flush() { return true; }
  // The descriptor the copy inside the kernel writes to, once flushed (on
  // DOS the handle the DOS copy writes to).
  virtual int descriptor() const { return kNoDescriptor; }
  // Hands over what is held back, if no more than max bytes, and forgets
  // it, so that a platform's copy can send it in one write with the data
  // that follows; returns the count, 0 when it hands over nothing.
  virtual size_t take_held(uint8_t* /*to*/, size_t /*max*/) { return 0; }
};

}  // namespace wmd
