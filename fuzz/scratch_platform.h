// The real platform's files and directories behind an in-memory console. On
// a roomy disk the output files are the platform's own, so that its fast
// copy paths are fuzzed too; a disk of limited room wraps them, so that
// running out of room exercises the path of a disk that fills up.
#pragma once

#include <memory>
#include <string>

#include "platform/platform.h"

namespace wmd::fuzz {

class MemoryConsole : public Console {
 public:
  explicit MemoryConsole(std::string input) : input_(std::move(input)) {}
  void clear_screen() override {}
  void write(std::string_view text) override { output.append(text); }
  int read_byte() override {
    return pos_ < input_.size() ? static_cast<unsigned char>(input_[pos_++]) : -1;
  }
  void unread_byte(int byte) override {
    if (byte >= 0 && pos_ > 0) --pos_;
  }
  void flush() override {}

  std::string output;

 private:
  std::string input_;
  size_t pos_ = 0;
};

class ScratchPlatform : public Platform {
 public:
  // Room for the roomy disk: the real files, unwrapped.
  static constexpr size_t kUnlimited = static_cast<size_t>(-1);
  ScratchPlatform(std::string input, size_t room);
  Console& console() override { return console_; }
  PathRules path_rules() const override { return real_->path_rules(); }
  size_t path_max() const override { return real_->path_max(); }
  std::unique_ptr<ArchiveFile> open_archive(const std::string& path) override;
  std::unique_ptr<OutputFile> create_output(const std::string& name) override;
  void remove_file(const std::string& name) override { real_->remove_file(name); }
  void change_directory(const std::string& dir) override { real_->change_directory(dir); }
  void select_drive(unsigned char letter) override { real_->select_drive(letter); }
  RangeCopy& range_copy() override { return real_->range_copy(); }

  MemoryConsole& memory_console() { return console_; }

 private:
  std::unique_ptr<Platform> real_;
  MemoryConsole console_;
  size_t room_;  // bytes the disk still takes, shared by every output file
};

}  // namespace wmd::fuzz
