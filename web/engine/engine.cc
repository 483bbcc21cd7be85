// The engine of the browser edition: the console tool's core behind a few C
// functions that the worker calls. One worker holds one archive; the File it
// was given is read through the worker's JavaScript, a slice at a time. An
// output file's header leaves through a sink, and its data as a range of
// the File, from which the worker cuts a Blob.
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <memory>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "answers.h"
#include "crc32.h"
#include "archive/kind.h"
#include "output/entries.h"
#include "output/naming.h"
#include "output/packing.h"
#include "platform/buffered_output.h"
#include "platform/range_copy.h"
#include "refusal.h"
#include "text/whole_characters.h"

// Supplied by the worker (engine_library.js). Offsets go as doubles: a File
// can be larger than 4 GiB and doubles hold every offset below 2^53.
extern "C" size_t wmd_js_read(double offset, uint8_t* buf, size_t n);
extern "C" void wmd_js_sink(const uint8_t* data, size_t n);
// The next n bytes of the output are the archive's from offset on, with
// 0xFF past its end: the worker takes them from the File itself.
extern "C" void wmd_js_range(double offset, uint32_t n);
// The files a pack puts in, by number: their sizes and their bytes.
extern "C" double wmd_js_input_size(uint32_t input);
extern "C" size_t wmd_js_read_input(uint32_t input, double offset, uint8_t* buf, size_t n);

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

// A file a pack puts into an archive, read through the worker.
class InputSlices : public ArchiveFile {
 public:
  explicit InputSlices(uint32_t input) : input_(input) {}
  size_t read_at(uint64_t offset, uint8_t* buf, size_t n) override {
    return wmd_js_read_input(input_, static_cast<double>(offset), buf, n);
  }
  bool is_same_file(const std::string&) const override { return false; }
  uint64_t size() override { return static_cast<uint64_t>(wmd_js_input_size(input_)); }

 private:
  uint32_t input_;
};

// The archive a pack plan makes, read as the saved file will be: its
// directory, then each segment from the base, an input or 0xFF bytes. The
// entries' files of a changed archive are written from it, as wmdsplit
// would write them from the saved archive.
class PlannedArchive : public ArchiveFile {
 public:
  PlannedArchive(const PackPlan& plan, ArchiveFile* base, std::span<ArchiveFile* const> inputs)
      : plan_(plan), base_(base), inputs_(inputs.begin(), inputs.end()) {}

  size_t read_at(uint64_t offset, uint8_t* buf, size_t n) override {
    size_t done = 0;
    uint64_t at = 0;  // where the piece looked at begins in the archive
    auto piece = [&](uint64_t length, auto&& read) {
      const uint64_t from = offset + done;
      if (done < n && from >= at && from < at + length) {
        const size_t want = static_cast<size_t>(std::min<uint64_t>(n - done, at + length - from));
        const size_t got = read(from - at, buf + done, want);
        done += got;
        if (got < want) n = done;  // a file that can't be read ends the read
      }
      at += length;
    };
    piece(plan_.directory.size(), [&](uint64_t o, uint8_t* b, size_t k) {
      std::memcpy(b, plan_.directory.data() + o, k);
      return k;
    });
    for (const PackSegment& s : plan_.rest) {
      if (done >= n) break;
      piece(s.length, [&](uint64_t o, uint8_t* b, size_t k) -> size_t {
        switch (s.from) {
          case PackSegment::From::base: return base_->read_at(s.offset + o, b, k);
          case PackSegment::From::input: return inputs_[s.input]->read_at(s.offset + o, b, k);
          case PackSegment::From::fill: std::memset(b, 0xFF, k); return k;
        }
        return 0;
      });
    }
    return done;
  }
  bool is_same_file(const std::string&) const override { return false; }
  uint64_t size() override { return plan_.size; }

 private:
  const PackPlan& plan_;
  ArchiveFile* base_;
  std::vector<ArchiveFile*> inputs_;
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
// a File that can no longer be read, unless told not to (the player reads
// the Blob itself, as it plays). Made for the sink of the entry being
// written, which is the only output it is handed.
class RangeToWorker : public RangeCopy {
 public:
  RangeToWorker(SinkOutput& sink, bool read_data) : sink_(sink), read_data_(read_data) {}

  bool copy_range(ArchiveFile& archive, uint64_t start, uint32_t length, OutputFile&) override {
    if (!sink_.flush()) return false;  // the header goes ahead of the data
    static uint8_t block[kCrcBlock];
    for (uint64_t done = 0; read_data_ && done < length;) {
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
  bool read_data_;
};

// A File's name is a bare name: nothing in it separates components.
constexpr PathRules kFileNameRules{false, false};

// The last pack planned: its inputs, the plan, and the archive it makes.
struct Pack {
  std::vector<std::unique_ptr<InputSlices>> inputs;
  std::vector<ArchiveFile*> views;
  PackPlan plan;
  std::unique_ptr<PlannedArchive> archive;
  ArchiveContents contents;
  std::string base;  // of the made archive's entries' file names
};

struct Engine {
  FileSlices file;
  ArchiveContents contents;
  std::string name;  // the archive's file name
  std::string base;  // of the entries' file names
  Pack pack;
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
  e.name = filename;
  wmd::read_contents(e.file, filename, e.contents);
  // The page's names are UTF-8, and a download or ZIP member can't hold
  // half a character left by the base name's cut: it is dropped, as the
  // Windows build does.
  if (wmd::contents_failure(e.contents) == nullptr)
    e.base = wmd::whole_utf8(wmd::base_name(filename, e.contents.dir->entry_count, wmd::kFileNameRules));
  return wmd::keep(e, wmd::open_answer(e.contents, e.base, wmd::refusal_of(e.file, filename, e.contents)));
}

namespace wmd {
namespace {

Pack& fresh_pack(Engine& e, uint32_t input_count) {
  e.pack = Pack{};
  for (uint32_t k = 0; k < input_count; ++k) {
    e.pack.inputs.push_back(std::make_unique<InputSlices>(k));
    e.pack.views.push_back(e.pack.inputs.back().get());
  }
  return e.pack;
}

// The planned archive read as wmdsplit reads its argument, and the answer;
// the directory's bytes go through the sink, ahead of the answer.
const char* planned(Engine& e, const PackRefusal& refusal, const std::string& name,
                    ArchiveFile* base) {
  Pack& p = e.pack;
  if (!refusal) {
    p.archive = std::make_unique<PlannedArchive>(p.plan, base, p.views);
    read_contents(*p.archive, name, p.contents);
    if (contents_failure(p.contents) == nullptr)
      p.base = whole_utf8(base_name(name, p.contents.dir->entry_count, kFileNameRules));
    wmd_js_sink(p.plan.directory.data(), p.plan.directory.size());
  }
  return keep(e, pack_answer(refusal, p.plan, p.contents, p.base));
}

}  // namespace
}  // namespace wmd

// Plans the open archive with entry indexes[k] replaced by input k, as
// wmdpack --base does.
extern "C" const char* wmd_pack_changed(uint32_t count, const uint32_t* indexes,
                                        int take_format) {
  wmd::Engine& e = engine();
  wmd::Pack& p = wmd::fresh_pack(e, count);
  std::vector<wmd::Replacement> replacements;
  for (uint32_t k = 0; k < count; ++k) replacements.push_back({indexes[k], k});
  wmd::PackOptions options;
  options.take_format = take_format != 0;
  const wmd::PackRefusal refusal =
      wmd::plan_changed_copy(e.contents, e.file, replacements, p.views, options, p.plan);
  return wmd::planned(e, refusal, e.name, &e.file);
}

// Plans a new archive of the kind filename (UTF-8) names, holding inputs 0
// to count - 1 in order, as wmdpack without --base does.
extern "C" const char* wmd_pack_new(const char* filename, uint32_t count, int signed_layout) {
  wmd::Engine& e = engine();
  wmd::Pack& p = wmd::fresh_pack(e, count);
  const wmd::ArchiveKind* kind = wmd::kind_of_name(filename);
  if (kind == nullptr) return wmd::keep(e, "{\"ok\":false,\"problem\":\"unknown-kind\"}");
  wmd::PackOptions options;
  options.signed_layout = signed_layout != 0;
  const wmd::PackRefusal refusal = wmd::plan_new_archive(*kind, p.views, options, p.plan);
  return wmd::planned(e, refusal, filename, nullptr);
}

namespace wmd {
namespace {

// An entry's file of the archive or of the last pack's archive; read_data
// false leaves its data unread.
int write_file(ArchiveFile& archive, const ArchiveContents& contents, uint32_t index, bool read_data = true) {
  Engine& e = engine();
  SinkOutput out;
  RangeToWorker data(out, read_data);
  bool written = write_entry_file(data, archive, contents, index, out);
  written = out.close() && written;
  e.crc = out.crc;
  return written;
}

}  // namespace
}  // namespace wmd

// Sends the whole file of an entry of the last pack's archive through the
// sink; its ranges are offsets in that archive.
extern "C" int wmd_write_packed(uint32_t index) {
  wmd::Engine& e = engine();
  if (!e.pack.archive || wmd::contents_failure(e.pack.contents) != nullptr) return 0;
  return wmd::write_file(*e.pack.archive, e.pack.contents, index);
}

// Sends the whole file of an entry through the sink; read_data 0 leaves its
// data unread, and the CRC that of the header alone.
extern "C" int wmd_write(uint32_t index, int read_data) {
  wmd::Engine& e = engine();
  return wmd::write_file(e.file, e.contents, index, read_data != 0);
}

// The CRC-32 of the file the last wmd_write sent.
extern "C" uint32_t wmd_crc() { return engine().crc; }

// The CRC-32 of a file the engine did not write (a WAVE the synthesizer
// rendered), fed to it a block at a time: crc is that of the blocks before.
extern "C" uint32_t wmd_crc_update(uint32_t crc, const uint8_t* data, size_t n) {
  return wmd::crc32_update(crc, data, n);
}
