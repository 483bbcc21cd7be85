// The archive and the output files as the tool reads and writes them.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace wmd {

// What a file without a POSIX descriptor answers (another system's, a
// test's, the browser's): its data then moves through memory.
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
  // The descriptor the copy inside the kernel reads from.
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
  // The descriptor the copy inside the kernel writes to, once flushed.
  virtual int descriptor() const { return kNoDescriptor; }
};

}  // namespace wmd
