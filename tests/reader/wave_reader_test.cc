// The tool's WAVE files as another program reads them: every file of every
// sample-format code and of DAT archives is opened with libsndfile, which
// must find the channels, rate, sample width and frame count the entry's
// directory record gives, and sample bytes equal to the entry's bytes.

#include <sndfile.h>

#include <algorithm>

#include "harness.h"

namespace e2e {
namespace {

struct Expected {
  int channels;
  int rate;
  int subtype;  // SF_FORMAT_PCM_U8 or SF_FORMAT_PCM_16
  int block_align;
};

class SoundFile {
 public:
  explicit SoundFile(const fs::path& p) : file_(sf_open(p.c_str(), SFM_READ, &info_)) {}
  ~SoundFile() {
    if (file_ != nullptr) sf_close(file_);
  }
  SNDFILE* get() const { return file_; }
  const SF_INFO& info() const { return info_; }

 private:
  SF_INFO info_{};
  SNDFILE* file_;
};

// Opens the output file and checks it against the entry's bytes.
void expect_readable(const fs::path& p, const Expected& want, const std::string& entry) {
  SCOPED_TRACE(p.filename().string());
  SoundFile f(p);
  ASSERT_NE(f.get(), nullptr) << sf_strerror(nullptr);
  const SF_INFO& info = f.info();
  EXPECT_EQ(info.format & SF_FORMAT_TYPEMASK, SF_FORMAT_WAV);
  EXPECT_EQ(info.format & SF_FORMAT_SUBMASK, want.subtype);
  EXPECT_EQ(info.channels, want.channels);
  EXPECT_EQ(info.samplerate, want.rate);
  const sf_count_t frames = static_cast<sf_count_t>(entry.size()) / want.block_align;
  EXPECT_EQ(info.frames, frames);

  // The sample bytes in the file, past the 44-byte header, are the entry.
  EXPECT_PRED_FORMAT2(same_bytes, entry, read_file(p).substr(44));
  // And libsndfile finds them there itself: the whole data chunk, which is
  // the frames counted above and at most a part frame more.
  // libsndfile takes only requests of whole frames.
  std::string raw(static_cast<size_t>((frames + 8) * want.block_align), '\0');
  const sf_count_t got = sf_read_raw(f.get(), raw.data(), static_cast<sf_count_t>(raw.size()));
  EXPECT_GE(got, frames * want.block_align);
  EXPECT_LT(got, (frames + 1) * want.block_align);
  raw.resize(static_cast<size_t>(std::max<sf_count_t>(got, 0)));
  EXPECT_PRED_FORMAT2(same_bytes, entry, raw);
}

// ---------------------------------------------------------------------------
// One WLK archive holding an entry of every listed sample-format code and a
// few unlisted ones, each at its own rate.

struct CodeCase {
  uint16_t code;
  uint32_t hz;
  Expected want;
};

const CodeCase kCodes[] = {
    {0x4000, 22050, {2, 22050, SF_FORMAT_PCM_U8, 2}},
    {0x8000, 44100, {1, 44100, SF_FORMAT_PCM_16, 2}},
    {0x80FF, 11025, {1, 11025, SF_FORMAT_PCM_16, 2}},
    {0x8100, 8000, {1, 8000, SF_FORMAT_PCM_16, 2}},
    {0x81FF, 16000, {1, 16000, SF_FORMAT_PCM_16, 2}},
    {0xA000, 32000, {1, 32000, SF_FORMAT_PCM_16, 2}},
    {0xA0FF, 48000, {1, 48000, SF_FORMAT_PCM_16, 2}},
    {0xA1FF, 22050, {1, 22050, SF_FORMAT_PCM_16, 2}},
    // Any other code is 8-bit mono, however close to a listed one.
    {0x0000, 11025, {1, 11025, SF_FORMAT_PCM_U8, 1}},
    {0x4001, 22050, {1, 22050, SF_FORMAT_PCM_U8, 1}},
    {0xC000, 8000, {1, 8000, SF_FORMAT_PCM_U8, 1}},
    {0x8001, 44100, {1, 44100, SF_FORMAT_PCM_U8, 1}},
};

class WaveReader : public ToolTest {};

TEST_F(WaveReader, EverySampleFormatCodeOpensAsItsFormat) {
  std::vector<Entry> entries;
  for (size_t i = 0; i < std::size(kCodes); ++i) {
    Entry e;
    // Whole frames, and a different length for each entry.
    e.data = pattern(static_cast<size_t>(kCodes[i].want.block_align) * (500 + 37 * i),
                     static_cast<uint8_t>(i));
    e.type = kCodes[i].code;
    e.hz = kCodes[i].hz;
    entries.push_back(e);
  }
  Archive a = make_wlk(entries, {WlkVariant::signed_ordinary});
  put("CODES.WLK", a.bytes);
  RunResult r = run_args({tool_path(root() / "CODES.WLK")}, root());
  ASSERT_EQ(r.status, 0) << escape(r.out);
  Split s = expected_split(a, Kind::wlk, "CODES");
  for (size_t i = 0; i < std::size(kCodes); ++i) {
    SCOPED_TRACE(kCodes[i].code);
    expect_readable(root() / s.names[i], kCodes[i].want, entries[i].data);
  }
}

// A 16-bit entry of odd length: the last byte is no whole frame, but the file
// still opens and every whole frame is there.
TEST_F(WaveReader, AnOddLengthLeavesAPartFrameBehind) {
  Entry e;
  e.data = pattern(1001, 3);
  e.type = 0x8000;
  e.hz = 22050;
  Archive a = make_wlk({e});
  put("ODD.WLK", a.bytes);
  RunResult r = run_args({tool_path(root() / "ODD.WLK")}, root());
  ASSERT_EQ(r.status, 0) << escape(r.out);
  expect_readable(root() / "ODD.wav", {1, 22050, SF_FORMAT_PCM_16, 2}, e.data);
}

// ---------------------------------------------------------------------------
// DAT entries are 16-bit mono at 11025 Hz whatever their type; one of them
// runs past the archive's end and reads 0xFF there.

TEST_F(WaveReader, DatEntriesAre16BitMonoAt11025) {
  std::vector<Entry> entries;
  const uint32_t types[] = {0, 0x8000, 0x4000, 0xFFFFFFFF};
  for (size_t i = 0; i < std::size(types); ++i) {
    Entry e;
    e.data = pattern(2 * (300 + 51 * i), static_cast<uint8_t>(40 + i));
    e.type = types[i];
    entries.push_back(e);
  }
  entries.back().length = static_cast<uint32_t>(entries.back().data.size() + 64);
  Archive a = make_dat(entries);
  put("VOICE.DAT", a.bytes);
  RunResult r = run_args({tool_path(root() / "VOICE.DAT")}, root());
  ASSERT_EQ(r.status, 0) << escape(r.out);
  Split s = expected_split(a, Kind::dat, "VOICE");
  for (size_t i = 0; i < entries.size(); ++i) {
    expect_readable(root() / s.names[i], {1, 11025, SF_FORMAT_PCM_16, 2},
                    entry_bytes(a.bytes, a.start[i], a.length[i]));
  }
}

}  // namespace
}  // namespace e2e
