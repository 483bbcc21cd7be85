// In-memory stand-ins for the platform: an archive that is a byte vector,
// output files that can be made to fail, and a console with scripted input.
// Whole archives come from support/archive_builder.h, odd bytes from
// put_u16le and put_u32le of output/little_endian.h.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "output/little_endian.h"
#include "platform/block_copy.h"
#include "platform/platform.h"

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

// Accepts the first `room` bytes, then fails every write, like a full disk.
class MemoryOutput : public OutputFile {
 public:
  explicit MemoryOutput(size_t room = SIZE_MAX) : room_(room) {}
  bool write(const uint8_t* data, size_t n) override {
    for (size_t i = 0; i < n; ++i) {
      if (bytes.size() >= room_) failed = true;
      if (failed) return false;
      bytes.push_back(data[i]);
    }
    return true;
  }
  bool close() override { return !failed; }

  std::vector<uint8_t> bytes;
  bool failed = false;

 private:
  size_t room_;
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
  size_t path_max() const override { return 4095; }
  std::unique_ptr<ArchiveFile> open_archive(const std::string& path) override {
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
  // Room left on the disk, shared by every output file.
  size_t room = SIZE_MAX;

 private:
  ScriptedConsole console_;
  BlockCopy copy_;
};

// Writes land in the platform's map as they are made.
class FakeOutput : public OutputFile {
 public:
  FakeOutput(std::vector<uint8_t>& bytes, size_t& room) : bytes_(bytes), room_(room) {}
  bool write(const uint8_t* data, size_t n) override {
    for (size_t i = 0; i < n && !failed_; ++i) {
      if (room_ == 0) {
        failed_ = true;
        break;
      }
      --room_;
      bytes_.push_back(data[i]);
    }
    return !failed_;
  }
  bool close() override { return !failed_; }

 private:
  std::vector<uint8_t>& bytes_;
  size_t& room_;
  bool failed_ = false;
};

inline std::unique_ptr<OutputFile> FakePlatform::create_output(const std::string& name) {
  std::vector<uint8_t>& bytes = files[name];
  bytes.clear();
  return std::make_unique<FakeOutput>(bytes, room);
}

}  // namespace wmd::testing
