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

#include "crc32.h"
#include "output/entries.h"
#include "platform/buffered_output.h"
#include "platform/whole_characters.h"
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

class BrowserPlatform : public Platform {
 public:
  Console& console() override { return console_; }
  // A File's name is a bare name: nothing in it separates components.
  PathRules path_rules() const override { return {false, false}; }
  std::unique_ptr<ArchiveFile> open_archive(const std::string&) override { return nullptr; }
  std::unique_ptr<OutputFile> create_output(const std::string&) override { return nullptr; }
  void remove_file(const std::string&) override {}
  void change_directory(const std::string&) override {}
  void select_drive(unsigned char) override {}

  // An entry's data never passes through the sink: the worker cuts it from
  // the File as a Blob, and the engine reads it only for its CRC and to
  // find a File that can no longer be read.
  bool copy_data(ArchiveFile& archive, uint64_t start, uint32_t length, OutputFile& out) override {
    if (&out != sink) return Platform::copy_data(archive, start, length, out);
    if (!sink->flush()) return false;  // the header goes ahead of the data
    static uint8_t block[kCrcBlock];
    for (uint64_t done = 0; done < length;) {
      const size_t want = static_cast<size_t>(std::min<uint64_t>(kCrcBlock, length - done));
      const size_t got = archive.read_at(start + done, block, want);
      std::memset(block + got, 0xFF, want - got);
      sink->crc = crc32_update(sink->crc, block, want);
      done += want;
    }
    wmd_js_range(static_cast<double>(start), length);
    return true;
  }

  SinkOutput* sink = nullptr;  // the output of the entry being written

 private:
  class Silent : public Console {
   public:
    void clear_screen() override {}
    void write(std::string_view) override {}
    int read_byte() override { return -1; }
    void unread_byte(int) override {}
    void flush() override {}
  } console_;
};

struct Engine {
  BrowserPlatform sys;
  FileSlices file;
  ArchiveContents contents;
  std::string out1;
  std::string name;  // the last name asked for, kept for the caller to read
  uint32_t crc = 0;  // of the last file written
};

Engine& engine() {
  static Engine e;
  return e;
}

}  // namespace
}  // namespace wmd

using wmd::engine;

// Reads the archive's kind and directory under its file name (UTF-8).
// Returns null on success, else the tool's own message for the failure, as
// the Shift JIS bytes it prints.
extern "C" const char* wmd_open(const char* filename) {
  wmd::Engine& e = engine();
  e.contents = wmd::ArchiveContents{};
  wmd::read_contents(e.file, filename, e.contents);
  if (const char* failure = wmd::contents_failure(e.contents)) return failure;
  e.out1 = wmd::base_name(filename, e.contents.dir->filenum, e.sys.path_rules());
  return nullptr;
}

extern "C" int wmd_kind() { return engine().contents.wlml; }

// 0 plain, 1 signed, 2 extended.
extern "C" int wmd_layout() {
  const wmd::Signature s = engine().contents.sig;
  return s.flag1 == 0 ? 0 : s.flag2 == 0 ? 1 : 2;
}

extern "C" int wmd_count() { return engine().contents.dir->filenum; }

// Fills fields with start, length, gets-file, wave, channels, bits, rate.
extern "C" void wmd_entry(uint32_t index, uint32_t* fields) {
  const wmd::EntryInfo i = wmd::entry_info(engine().contents, index);
  fields[0] = i.start;
  fields[1] = i.length;
  fields[2] = i.gets_file;
  fields[3] = i.wave;
  fields[4] = i.format.channels;
  fields[5] = i.format.bits;
  fields[6] = i.format.rate;
}

// The output name of an entry in argument mode, NUL-terminated. The page's
// names are UTF-8, and a download or ZIP member can't hold half a character
// left by the base name's cut: it is dropped, as the Windows build does.
extern "C" const char* wmd_entry_name(uint32_t index) {
  wmd::Engine& e = engine();
  e.name = wmd::whole_utf8(wmd::entry_file_name(e.contents, e.out1, index));
  return e.name.c_str();
}

// Sends the whole file of an entry through the sink.
extern "C" int wmd_write(uint32_t index) {
  wmd::Engine& e = engine();
  wmd::SinkOutput out;
  e.sys.sink = &out;
  bool written = wmd::write_entry_file(e.sys, e.file, e.contents, index, out);
  written = out.close() && written;
  e.sys.sink = nullptr;
  e.crc = out.crc;
  return written;
}

// The CRC-32 of the file the last wmd_write sent.
extern "C" uint32_t wmd_crc() { return engine().crc; }
