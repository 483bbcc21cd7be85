// The engine of the browser edition: the console tool's core behind a few C
// functions that the worker calls. One worker holds one archive; the File it
// was given is read through the worker's JavaScript, a slice at a time. An
// output file's header leaves through a sink, and its data as a range of
// the File, from which the worker cuts a Blob.
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <utility>

#include "answers.h"
#include "crc32.h"
#include "output/entries.h"
#include "platform/buffered_output.h"
#include "platform/range_copy.h"
#include "platform/whole_characters.h"
#include "refusal.h"
#include "run/cmdline_path.h"

// Supplied by the worker (engine_library.js). Offsets go as doubles: a File
// can be larger than 4 GiB and doubles hold every offset below 2^53.
extern "C" size_t wmd_js_read(double offset, uint8_t* buf, size_t n);
extern "C" void wmd_js_sink(const uint8_t* data, size_t n);
// The next n bytes of the output are the archive's from offset on, with
// 0xFF past its end: the worker takes them from the File itself.
extern "C" void wmd_js_range(double offset, uint32_t n);

namespace wmd {
namespace {

class FileSlices : public ArchiveFile {
 public:
  size_t read_at(uint64_t offset, uint8_t* buf, size_t n) override {
    return wmd_js_read(static_cast<double>(offset), buf, n);
  }
  // The page writes no files beside the archive, so no name can lead back
  // to it.
  bool is_same_file(const std::string&) const override { return false; }
};

// Header fields arrive a few bytes at a time; the worker sees whole blocks,
// and the CRC of all of them for the ZIP.
class SinkOutput : public BufferedOutput {
 public:
  uint32_t crc = 0;

 protected:
  bool write_all(const uint8_t* data, size_t n) override {
    crc = crc32_update(crc, data, n);
    wmd_js_sink(data, n);
    return true;
  }
  bool release() override { return true; }
};

// Reads of 1 MiB: each read of a File is a round trip to the browser.
constexpr size_t kCrcBlock = 1 << 20;

// An entry's data never passes through the sink: the worker cuts it from
// the File as a Blob, and the engine reads it only for its CRC and to find
// a File that can no longer be read. Made for the sink of the entry being
// written, which is the only output it is handed.
class RangeToWorker : public RangeCopy {
 public:
  explicit RangeToWorker(SinkOutput& sink) : sink_(sink) {}

  bool copy_range(ArchiveFile& archive, uint64_t start, uint32_t length, OutputFile&) override {
    if (!sink_.flush()) return false;  // the header goes ahead of the data
    static uint8_t block[kCrcBlock];
    for (uint64_t done = 0; done < length;) {
      const size_t want = static_cast<size_t>(std::min<uint64_t>(kCrcBlock, length - done));
      const size_t got = archive.read_at(start + done, block, want);
      std::memset(block + got, 0xFF, want - got);
      sink_.crc = crc32_update(sink_.crc, block, want);
      done += want;
    }
    wmd_js_range(static_cast<double>(start), length);
    return true;
  }

 private:
  SinkOutput& sink_;
};

// A File's name is a bare name: nothing in it separates components.
constexpr PathRules kFileNameRules{false, false};

struct Engine {
  FileSlices file;
  ArchiveContents contents;
  std::string base;  // of the entries' file names
  std::string answer;  // the last JSON text, kept for the caller to read
  uint32_t crc = 0;    // of the last file written
};

Engine& engine() {
  static Engine e;
  return e;
}

const char* keep(Engine& e, std::string answer) {
  e.answer = std::move(answer);
  return e.answer.c_str();
}

}  // namespace
}  // namespace wmd

using wmd::engine;

// The tool's failure messages by code.
extern "C" const char* wmd_failures() { return wmd::keep(engine(), wmd::failures_answer()); }

// Reads the archive's kind and directory under its file name (UTF-8), and
// answers with them or with the failure and why.
extern "C" const char* wmd_open(const char* filename) {
  wmd::Engine& e = engine();
  e.contents = wmd::ArchiveContents{};
  wmd::read_contents(e.file, filename, e.contents);
  // The page's names are UTF-8, and a download or ZIP member can't hold
  // half a character left by the base name's cut: it is dropped, as the
  // Windows build does.
  if (wmd::contents_failure(e.contents) == nullptr)
    e.base = wmd::whole_utf8(wmd::base_name(filename, e.contents.dir->entry_count, wmd::kFileNameRules));
  return wmd::keep(e, wmd::open_answer(e.contents, e.base, wmd::refusal_of(e.file, filename, e.contents)));
}

// Sends the whole file of an entry through the sink.
extern "C" int wmd_write(uint32_t index) {
  wmd::Engine& e = engine();
  wmd::SinkOutput out;
  wmd::RangeToWorker data(out);
  bool written = wmd::write_entry_file(data, e.file, e.contents, index, out);
  written = out.close() && written;
  e.crc = out.crc;
  return written;
}

// The CRC-32 of the file the last wmd_write sent.
extern "C" uint32_t wmd_crc() { return engine().crc; }

// The CRC-32 of a file the engine did not write (a WAVE the synthesizer
// rendered), fed to it a block at a time: crc is that of the blocks before.
extern "C" uint32_t wmd_crc_update(uint32_t crc, const uint8_t* data, size_t n) {
  return wmd::crc32_update(crc, data, n);
}
