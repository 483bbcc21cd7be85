/*
 * Hands file work to the real platform, but limits the bytes written when the room is not
 * kUnlimited. create_output then wraps each file in a RoomOutput, and they all draw on the
 * platform's one room_, so earlier files leave less for later ones.
 */
#include "scratch_platform.h"

#include <algorithm>

namespace wmd::fuzz {

namespace {

// Takes what fits in the room left, then fails like a full disk.
class RoomOutput : public OutputFile {
 public:
  RoomOutput(std::unique_ptr<OutputFile> inner, size_t& room)
      : inner_(std::move(inner)), room_(room) {}
  bool write(const uint8_t* data, size_t n) override {
    if (failed_) return false;
    // With 61 bytes left, a write of 100 stores 61, leaves no room and returns false.
    const size_t fits = std::min(n, room_);
    room_ -= fits;
    if (fits > 0 && !inner_->write(data, fits)) failed_ = true;
    if (fits < n) failed_ = true;
    return !failed_;
  }
  bool close() override {
    const bool closed = inner_->close();
    return closed && !failed_;
  }

 private:
  std::unique_ptr<OutputFile> inner_;
  size_t& room_;
  bool failed_ = false;
};

}  // namespace

ScratchPlatform::ScratchPlatform(std::string input, size_t room)
    : real_(make_platform()), console_(std::move(input)), room_(room) {}

std::unique_ptr<ArchiveFile> ScratchPlatform::open_archive(const std::string& path) {
  return real_->open_archive(path);
}

std::unique_ptr<OutputFile> ScratchPlatform::create_output(const std::string& name) {
  std::unique_ptr<OutputFile> inner = real_->create_output(name);
  if (!inner || room_ == kUnlimited) return inner;
  return std::make_unique<RoomOutput>(std::move(inner), room_);
}

}  // namespace wmd::fuzz
