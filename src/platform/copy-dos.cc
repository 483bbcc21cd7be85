#include "platform/copy-dos.h"

#include "platform/dos/runtime.h"
#include "platform/int21-dos.h"
#include "platform/interrupt-dos.h"

namespace wmd {

namespace {

// The most one call of 3Fh or 40h moves: 63.5 KiB, in paragraphs.
constexpr uint16_t kBlockParagraphs = 0xFE0;
// The most of a file's held-back start (its WAVE header) that goes out
// with the first block.
constexpr size_t kHeldMax = 64;
// DOS is asked for Ctrl-C before every fourth block (254 KiB at most
// between two asks): 0Bh costs DOSBox a tenth of a millisecond at its
// default speed, a sixth of what a whole block's transfer costs. A break
// DOS saw during a transfer ends the run before the next block.
constexpr unsigned kBlocksPerBreakCheck = 4;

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
  const int from = archive.descriptor();
  const int to = out.descriptor();
  if (length == 0 || from == kNoDescriptor || to == kNoDescriptor)
    return blocks_.copy_range(archive, start, length, out);
  if (segment_ == 0) take_block();
  uint8_t held_bytes[kHeldMax];
  uint16_t held = static_cast<uint16_t>(out.take_held(held_bytes, sizeof held_bytes));
  // More than that goes out first, on its own.
  if (!out.flush()) return false;
  dos::copy_to_far(segment_, offset_, held_bytes, held);
  uint32_t done = 0;
  bool placed = false;  // whether the handle stands at start + done
  while (done < length) {
    const bool ask_dos = blocks_until_check_ == 0;
    if (ask_dos) blocks_until_check_ = kBlocksPerBreakCheck;
    --blocks_until_check_;
    interrupt::check_break(ask_dos);
    const uint32_t room = size_ - held;
    const uint16_t want = static_cast<uint16_t>(length - done < room ? length - done : room);
    const uint16_t at = static_cast<uint16_t>(offset_ + held);
    // No DOS file reaches 4 GiB: beyond that every byte reads as missing.
    const uint64_t from_at = start + done;
    if (!placed && from_at <= 0xFFFFFFFFu) placed = dos::seek(from, static_cast<uint32_t>(from_at));
    const int read = placed ? dos::read_far(from, segment_, at, want) : 0;
    const uint16_t got = read > 0 ? static_cast<uint16_t>(read) : 0;
    // A byte the archive doesn't have reads as end-of-file, whose low byte
    // is 0xFF: the output keeps its full length either way. After a short
    // read the next block is sought afresh, as a read that failed may
    // leave the handle anywhere.
    if (got < want) {
      dos::fill_far(segment_, static_cast<uint16_t>(at + got), 0xFF,
                    static_cast<uint16_t>(want - got));
      placed = false;
    }
    const uint16_t n = static_cast<uint16_t>(held + want);
    // A write that moves fewer bytes than asked means a full disk.
    if (dos::write_far(to, segment_, offset_, n) != n) return false;
    done += want;
    held = 0;
  }
  return true;
}

}  // namespace wmd
