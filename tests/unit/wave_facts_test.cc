// What the WAVE reader finds in files made chunk by chunk: formats, where
// the data lies whatever the chunks' order, and each way a file is refused.
#include <gtest/gtest.h>

#include "output/wave_reader.h"
#include "unit/fakes.h"

namespace wmd {
namespace {

using Bytes = std::vector<uint8_t>;

// Builds a tag, a little-endian size and the body. A given size replaces the real one and also
// suppresses the pad byte, so a chunk can claim more than it holds: size 100 over six samples
// makes a file that ends too early.
Bytes chunk(const char* tag, const Bytes& body, std::optional<uint32_t> size = std::nullopt) {
  Bytes b;
  for (int i = 0; i < 4; ++i) b.push_back(static_cast<uint8_t>(tag[i]));
  put_u32le(b, size.value_or(static_cast<uint32_t>(body.size())));
  b.insert(b.end(), body.begin(), body.end());
  // RIFF chunks start at even offsets. The pad byte is not counted in the chunk's size, so a
  // reader has to step over it to find the next tag.
  if (body.size() % 2 == 1 && !size) b.push_back(0);  // the pad byte
  return b;
}

// Makes the 16-byte body of a fmt chunk. Without align, the block is channels * bits / 8, so
// 16-bit mono gives 2; a given align lets a case contradict the other fields.
Bytes fmt(uint16_t tag, uint16_t channels, uint32_t rate, uint16_t bits,
          std::optional<uint16_t> align = std::nullopt) {
  Bytes b;
  const uint16_t block = align.value_or(static_cast<uint16_t>(channels * bits / 8));
  put_u16le(b, tag);
  put_u16le(b, channels);
  put_u32le(b, rate);
  put_u32le(b, rate * block);
  put_u16le(b, block);
  put_u16le(b, bits);
  return b;
}

// WAVE_FORMAT_EXTENSIBLE with a registered subformat (its tag in the GUID).
Bytes extensible(uint16_t subformat, uint16_t channels, uint32_t rate, uint16_t bits,
                 bool registered = true) {
  // The body comes to 40 bytes: the 16 common ones, the extension's size, and the 22 bytes that
  // this size announces (2 for the bits, 4 for the speaker mask, 16 for the GUID).
  Bytes b = fmt(0xFFFE, channels, rate, bits);
  put_u16le(b, 22);
  put_u16le(b, bits);
  put_u32le(b, 0);
  put_u16le(b, subformat);
  // The subformat's two bytes and these 14 make up the GUID. The unregistered variant differs in
  // the last byte alone, so a reader that skips part of the tail would take it for PCM.
  const Bytes tail = {0x00, 0x00, 0x00, 0x00, 0x10, 0x00, 0x80, 0x00, 0x00, 0xAA, 0x00, 0x38, 0x9B,
                      registered ? uint8_t{0x71} : uint8_t{0x72}};
  b.insert(b.end(), tail.begin(), tail.end());
  return b;
}

Bytes riff(const std::vector<Bytes>& chunks, const char* form = "WAVE") {
  Bytes b = {'R', 'I', 'F', 'F', 0, 0, 0, 0};
  for (int i = 0; i < 4; ++i) b.push_back(static_cast<uint8_t>(form[i]));
  for (const Bytes& c : chunks) b.insert(b.end(), c.begin(), c.end());
  // The size is known only once the chunks are in, so the four zero bytes at offset 4 are filled
  // last. It leaves out the tag and the size field themselves, hence the 8.
  const uint32_t size = static_cast<uint32_t>(b.size() - 8);
  for (int i = 0; i < 4; ++i) b[4 + i] = static_cast<uint8_t>(size >> (8 * i));
  return b;
}

WaveFacts facts_of(const Bytes& bytes) {
  testing::MemoryArchive file(bytes);
  return read_wave(file);
}

// Six bytes, an even number, so a data chunk of them needs no pad byte.
const Bytes kSamples = {1, 2, 3, 4, 5, 6};

// The expected starts add up from the chunks: 12 bytes of RIFF header, 24 for a plain fmt chunk
// and 8 for the data chunk's own header make 44. The LIST chunk adds 8 + 5 + 1 = 14, which gives
// 58; a reader that missed the pad byte would look for the next tag one byte early.
TEST(WaveReader, FindsFormatAndDataWhateverTheChunksOrder) {
  struct Case {
    const char* name;
    Bytes file;
    uint16_t channels, bits;
    uint32_t rate;
    uint64_t data_start;
  };
  const Bytes list = chunk("LIST", {'I', 'N', 'F', 'O', 'x'});  // odd: padded to 6
  const Case cases[] = {
      {"fmt then data", riff({chunk("fmt ", fmt(1, 1, 22050, 16)), chunk("data", kSamples)}), 1, 16,
       22050, 44},
      {"data before fmt", riff({chunk("data", kSamples), chunk("fmt ", fmt(1, 2, 44100, 8))}), 2, 8,
       44100, 20},
      {"an odd unknown chunk first", riff({list, chunk("fmt ", fmt(1, 1, 11025, 16)),
                                           chunk("data", kSamples)}),
       1, 16, 11025, 58},
      {"extensible PCM", riff({chunk("fmt ", extensible(1, 1, 8000, 8)), chunk("data", kSamples)}),
       1, 8, 8000, 68},
  };
  for (const Case& c : cases) {
    const WaveFacts f = facts_of(c.file);
    EXPECT_EQ(f.problem, WaveProblem::none) << c.name;
    // The extensible case must give 1 as well: the reader reports the subformat's tag, not 0xFFFE.
    EXPECT_EQ(f.format_tag, 1) << c.name;
    EXPECT_EQ(f.channels, c.channels) << c.name;
    EXPECT_EQ(f.bits, c.bits) << c.name;
    EXPECT_EQ(f.rate, c.rate) << c.name;
    EXPECT_EQ(f.data_start, c.data_start) << c.name;
    EXPECT_EQ(f.data_length, kSamples.size()) << c.name;
  }
}

TEST(WaveReader, RefusesEachFaultyOrForeignFile) {
  // Sound chunks shared by the cases, so that a case built on them is refused for the part it
  // changes.
  const Bytes good_fmt = chunk("fmt ", fmt(1, 1, 22050, 16));
  const Bytes data = chunk("data", kSamples);
  Bytes cut = riff({good_fmt, chunk("data", kSamples, 7)});
  cut.pop_back();
  struct Case {
    const char* name;
    Bytes file;
    WaveProblem problem;
  };
  // The order of the reader's checks matters here. The ADPCM case has a block of 256 where
  // channels * bits / 8 gives 0, yet it must be reported as compressed and not as a bad block
  // align. In the case without channels, the align of 0 agrees with that formula, so the zero
  // itself has to be refused.
  const Case cases[] = {
      {"empty", {}, WaveProblem::not_wave},
      {"a MIDI file", {'M', 'T', 'h', 'd', 0, 0, 0, 6, 0, 0, 0, 1, 0, 96}, WaveProblem::not_wave},
      {"RIFF of another form", riff({good_fmt, data}, "AVI "), WaveProblem::not_wave},
      {"data chunk longer than the file", riff({good_fmt, chunk("data", kSamples, 100)}),
       WaveProblem::cut_short},
      {"data chunk one byte past the end", cut, WaveProblem::cut_short},
      {"fmt chunk of 14 bytes", riff({chunk("fmt ", [] {
                                         // Dropping the last two bytes takes away the bits field.
                                         // The chunk's size is taken from the shortened body, so
                                         // the file's structure stays whole and only the fmt is
                                         // too short.
                                         Bytes b = fmt(1, 1, 22050, 16);
                                         b.resize(14);
                                         return b;
                                       }()),
                                       data}),
       WaveProblem::fmt_too_short},
      {"extensible fmt of 18 bytes", riff({chunk("fmt ", [] {
                                              // An extension size of 0 brings the body to 18
                                              // bytes, which leaves no room for a subformat.
                                              Bytes b = fmt(0xFFFE, 1, 22050, 16);
                                              put_u16le(b, 0);
                                              return b;
                                            }()),
                                            data}),
       WaveProblem::fmt_too_short},
      {"no fmt", riff({data}), WaveProblem::no_fmt},
      {"no data", riff({good_fmt}), WaveProblem::no_data},
      {"block align 3 for 16-bit stereo", riff({chunk("fmt ", fmt(1, 2, 22050, 16, 3)), data}),
       WaveProblem::block_align},
      {"no channels", riff({chunk("fmt ", fmt(1, 0, 22050, 16, 0)), data}),
       WaveProblem::block_align},
      {"IEEE float", riff({chunk("fmt ", fmt(3, 1, 22050, 32)), data}),
       WaveProblem::float_samples},
      {"extensible float", riff({chunk("fmt ", extensible(3, 2, 48000, 32)), data}),
       WaveProblem::float_samples},
      {"ADPCM", riff({chunk("fmt ", fmt(2, 1, 22050, 4, 256)), data}), WaveProblem::compressed},
      {"extensible, unregistered subformat",
       riff({chunk("fmt ", extensible(1, 1, 22050, 16, false)), data}), WaveProblem::compressed},
  };
  for (const Case& c : cases) EXPECT_EQ(facts_of(c.file).problem, c.problem) << c.name;
}

}  // namespace
}  // namespace wmd
