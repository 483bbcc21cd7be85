// In-memory stand-ins for the platform, the one set every unit case uses: an
// archive that is a byte vector, output files that can be made to fail, a
// console with scripted input, and a platform whose disk is a map.
// Whole archives come from support/archive_builder.h, odd bytes from
// put_u16le and put_u32le of support/bytes.h.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "platform/block_copy.h"
#include "platform/platform.h"
#include "support/bytes.h"

namespace wmd::testing {

class MemoryArchive : public ArchiveFile {
 public:
  explicit MemoryArchive(std::vector<uint8_t> bytes) : bytes_(std::move(bytes)) {}
  size_t read_at(uint64_t offset, uint8_t* buf, size_t n) override {
    size_t got = 0;
    while (got < n && offset + got < bytes_.size()) {
      buf[got] = bytes_[offset + got];
      ++got;
    }
    return got;
  }
  bool is_same_file(const std::string&) const override { return false; }

 private:
  std::vector<uint8_t> bytes_;
};

// An output file in memory: it takes bytes while its room lasts, then fails
// every write, like a full disk. Alone it keeps its bytes and room itself;
// a FakePlatform's file keeps its bytes in the platform's map and shares the
// platform's room with every other file.
class MemoryOutput : public OutputFile {
  // Declared first, so that they stand before the references bound to them.
  std::vector<uint8_t> own_bytes_;
  size_t own_room_;
  size_t& room_;

 public:
  explicit MemoryOutput(size_t room = SIZE_MAX) : own_room_(room), room_(own_room_), bytes(own_bytes_) {}
  MemoryOutput(std::vector<uint8_t>& into, size_t& shared_room)
      : own_room_(0), room_(shared_room), bytes(into) {}
  bool write(const uint8_t* data, size_t n) override {
    for (size_t i = 0; i < n; ++i) {
      if (room_ == 0) failed = true;
      if (failed) return false;
      --room_;
      bytes.push_back(data[i]);
    }
    return true;
  }
  bool close() override { return !failed; }

  std::vector<uint8_t>& bytes;
  bool failed = false;
};

class ScriptedConsole : public Console {
 public:
  explicit ScriptedConsole(std::string input = "") : input_(std::move(input)) {}
  void clear_screen() override {}
  void write(std::string_view text) override { output.append(text); }
  int read_byte() override {
    return pos_ < input_.size() ? static_cast<unsigned char>(input_[pos_++]) : -1;
  }
  void unread_byte(int byte) override {
    if (byte >= 0) --pos_;
  }
  void flush() override {}
  std::string rest() const { return input_.substr(pos_); }

  std::string output;

 private:
  std::string input_;
  size_t pos_ = 0;
};

// A platform whose disk is a map of names to bytes.
class FakePlatform : public Platform {
 public:
  explicit FakePlatform(std::string input = "") : console_(std::move(input)) {}
  Console& console() override { return console_; }
  PathRules path_rules() const override { return {false, false}; }
  size_t path_max() const override { return path_limit; }
  std::unique_ptr<ArchiveFile> open_archive(const std::string& path) override {
    opened.push_back(path);
    auto it = files.find(path);
    if (it == files.end()) return nullptr;
    return std::make_unique<MemoryArchive>(it->second);
  }
  std::unique_ptr<OutputFile> create_output(const std::string& name) override;
  void remove_file(const std::string& name) override { files.erase(name); }
  void change_directory(const std::string& dir) override { directories.push_back(dir); }
  void select_drive(unsigned char) override {}
  RangeCopy& range_copy() override { return copy_; }

  ScriptedConsole& script() { return console_; }

  std::map<std::string, std::vector<uint8_t>> files;
  std::vector<std::string> directories;
  // Every path the run tried to open, in order.
  std::vector<std::string> opened;
  // The longest archive path the disk opens.
  size_t path_limit = 4095;
  // Room left on the disk, shared by every output file.
  size_t room = SIZE_MAX;

 private:
  ScriptedConsole console_;
  BlockCopy copy_;
};

inline std::unique_ptr<OutputFile> FakePlatform::create_output(const std::string& name) {
  std::vector<uint8_t>& bytes = files[name];
  bytes.clear();
  return std::make_unique<MemoryOutput>(bytes, room);
}

}  // namespace wmd::testing
