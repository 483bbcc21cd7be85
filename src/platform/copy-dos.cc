#include "platform/copy-dos.h"

#include "platform/dos/runtime.h"
#include "platform/files-dos.h"
#include "platform/int21-dos.h"
#include "platform/interrupt-dos.h"

namespace wmd {

namespace {

// The most one call of 3Fh or 40h moves: 63.5 KiB, in paragraphs.
constexpr uint16_t kBlockParagraphs = 0xFE0;

}  // namespace

void DosCopy::take_block() {
  uint16_t paragraphs = dos::largest_block();
  if (paragraphs > kBlockParagraphs) paragraphs = kBlockParagraphs;
  const uint16_t segment =
      uint32_t{paragraphs} * 16 > fallback_bytes_ ? dos::allocate(paragraphs) : 0;
  if (segment != 0) {
    // DOS gives the block back when the program ends.
    segment_ = segment;
    offset_ = 0;
    size_ = static_cast<uint16_t>(paragraphs * 16);
    return;
  }
  fallback_.reset(new uint8_t[fallback_bytes_]);
  segment_ = dos_data_segment;
  offset_ = dos::offset_of(fallback_.get());
  size_ = static_cast<uint16_t>(fallback_bytes_);
}

bool DosCopy::copy_range(ArchiveFile& archive, uint64_t start, uint32_t length,
                         OutputFile& out) {
  if (length == 0) return true;
  if (segment_ == 0) take_block();
  // Every file of this platform is its own kind.
  auto& from = static_cast<DosArchiveFile&>(archive);
  auto& to = static_cast<DosOutputFile&>(out);
  uint16_t held = to.move_held_bytes(segment_, offset_, size_ / 2);
  uint32_t done = 0;
  while (done < length) {
    interrupt::check_break();
    const uint32_t room = size_ - held;
    const uint16_t want = static_cast<uint16_t>(length - done < room ? length - done : room);
    const uint16_t at = static_cast<uint16_t>(offset_ + held);
    const uint16_t got = from.read_far(start + done, segment_, at, want);
    // A byte the archive doesn't have reads as end-of-file, whose low byte
    // is 0xFF: the output keeps its full length either way.
    if (got < want)
      dos::fill_far(segment_, static_cast<uint16_t>(at + got), 0xFF,
                    static_cast<uint16_t>(want - got));
    if (!to.write_far(segment_, offset_, static_cast<uint16_t>(held + want))) return false;
    done += want;
    held = 0;
  }
  return true;
}

}  // namespace wmd
