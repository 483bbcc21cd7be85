// Output files: which entries get one, their numbered names, the synthesised
// WAVE header and the copied entry data (0xFF for bytes past the archive's
// end).

#include "harness.h"

namespace e2e {
namespace {

using text::banner;
using text::count_line;
using text::end_message;
using text::progress_header;

const char* ext_of(Kind k) {
  return k == Kind::wlk ? "WLK" : k == Kind::mlk ? "MLK" : "DAT";
}

// ---------------------------------------------------------------------------
// 999 entries: names numbered 000 to 998, counters 1 to 999.

class FullTable : public ToolTest,
                  public ::testing::WithParamInterface<Kind> {};

TEST_P(FullTable, NumbersEveryEntryWithThreeDigits) {
  std::vector<Entry> v(999);
  for (size_t i = 0; i < v.size(); ++i) {
    v[i].data = pattern(1 + i % 3, static_cast<uint8_t>(i));
    v[i].type = 0x8000;
  }
  Archive a = make_wlk(v);
  if (GetParam() == Kind::dat) a = make_dat(v);
  const std::string file = std::string("FULLSET.") + ext_of(GetParam());

  Split s = expected_split(a, GetParam(), "FULLS");
  ASSERT_EQ(s.names.size(), 999u);
  expect_complete_split(file, a, GetParam(), "FULLS");
  // The names at the interesting indexes, spelled out.
  for (const char* name : {"FULLS000.wav", "FULLS009.wav", "FULLS010.wav",
                           "FULLS099.wav", "FULLS100.wav", "FULLS998.wav"}) {
    EXPECT_TRUE(fs::is_regular_file(as_stored(root() / name))) << name;
  }
}

INSTANTIATE_TEST_SUITE_P(E2E, FullTable,
                         ::testing::Values(Kind::wlk, Kind::dat),
                         [](const auto& tp) {
                           return std::string(ext_of(tp.param));
                         });

// ---------------------------------------------------------------------------
// A WLK entry of length 0 gets no file and no counter, and its number is
// not given to another entry; DAT and MLK entries of length 0 do get one.

struct SkipCase {
  const char* name;
  Kind kind;
  std::vector<uint32_t> lengths;
  std::vector<std::string> files;  // expected output names
  std::vector<unsigned> counters;  // expected progress counters
};
void PrintTo(const SkipCase& c, std::ostream* os) { *os << c.name; }

class ZeroLength : public ToolTest,
                   public ::testing::WithParamInterface<SkipCase> {};

TEST_P(ZeroLength, SkipsOnlyEmptyWlkEntries) {
  const auto& c = GetParam();
  std::vector<Entry> v;
  for (size_t i = 0; i < c.lengths.size(); ++i) {
    Entry e;
    e.data = pattern(c.lengths[i], static_cast<uint8_t>(70 + i));
    e.type = 0xA0FF;
    v.push_back(e);
  }
  Archive a = make_archive(c.kind, v);
  const std::string file = std::string("X.") + ext_of(c.kind);
  put(file, a.bytes);
  Tree before = snapshot(root());

  RunResult r = run_args({tool_path(root() / file)}, root());

  Split s = expected_split(a, c.kind, "X");
  EXPECT_EQ(s.names, c.files);
  expect_outcome(r,
                 banner() + kind_message(c.kind) +
                     count_line(static_cast<unsigned>(c.lengths.size())) +
                     progress_header() + counters(c.counters) + end_message(),
                 0, with(before, s.files));
}

INSTANTIATE_TEST_SUITE_P(
    E2E, ZeroLength,
    ::testing::Values(
        SkipCase{"WlkMiddleEntryEmpty",
                 Kind::wlk,
                 {4, 9, 0, 1, 6},
                 {"X000.wav", "X001.wav", "X003.wav", "X004.wav"},
                 {1, 2, 4, 5}},
        SkipCase{"WlkFirstOfTwoEmpty", Kind::wlk, {0, 7}, {"X001.wav"}, {2}},
        SkipCase{"WlkLastEmpty",
                 Kind::wlk,
                 {3, 3, 0},
                 {"X000.wav", "X001.wav"},
                 {1, 2}},
        SkipCase{"WlkAllEmpty", Kind::wlk, {0, 0, 0}, {}, {}},
        SkipCase{"WlkOnlyEntryEmpty", Kind::wlk, {0}, {}, {}},
        SkipCase{"DatEmptyEntriesKept",
                 Kind::dat,
                 {0, 5, 0},
                 {"X000.wav", "X001.wav", "X002.wav"},
                 {1, 2, 3}},
        SkipCase{"DatOnlyEntryEmpty", Kind::dat, {0}, {"X.wav"}, {1}},
        SkipCase{"MlkEmptyEntriesKept",
                 Kind::mlk,
                 {0, 4},
                 {"X000.mid", "X001.mid"},
                 {1, 2}},
        SkipCase{"MlkOnlyEntryEmpty", Kind::mlk, {0}, {"X.mid"}, {1}}),
    [](const auto& tp) { return std::string(tp.param.name); });

// ---------------------------------------------------------------------------
// The WAVE header: the format fields follow the WLK sample-format code
// exactly (no masks, no ranges); DAT entries are always 16-bit mono 11025 Hz.

// Single-entry archives whose output is compared against header bytes
// written out by hand from the field layout.
TEST_F(ToolTest, WaveHeadersMatchHandWrittenBytes) {
  Entry w;
  w.type = 0x4000;
  w.hz = 22050;
  w.data = std::string("\x0A\x0D\x00", 3);
  put("ST.WLK", make_wlk({w}).bytes);
  Entry d;
  d.type = 0x4000;  // no effect on a DAT header
  d.data = std::string("\x1A\xFF", 2);
  put("MO.DAT", make_dat({d}).bytes);

  RunResult r1 = run_args({tool_path(root() / "ST.WLK")}, root());
  RunResult r2 = run_args({tool_path(root() / "MO.DAT")}, root());

  expect_run(r1,
             banner() + text::kind_wlk() + count_line(1) + progress_header() +
                 text::counter(1) + end_message(),
             0);
  expect_run(r2,
             banner() + text::kind_dat() + count_line(1) + progress_header() +
                 text::counter(1) + end_message(),
             0);
  EXPECT_PRED_FORMAT2(
      same_bytes,
      std::string("RIFF\x27\x00\x00\x00WAVEfmt \x10\x00\x00\x00"
                  "\x01\x00\x02\x00\x22\x56\x00\x00\x44\xAC\x00\x00"
                  "\x02\x00\x08\x00"
                  "data\x03\x00\x00\x00\x0A\x0D\x00",
                  47),
      read_file(root() / "ST.wav"));
  EXPECT_PRED_FORMAT2(
      same_bytes,
      std::string("RIFF\x26\x00\x00\x00WAVEfmt \x10\x00\x00\x00"
                  "\x01\x00\x01\x00\x11\x2B\x00\x00\x22\x56\x00\x00"
                  "\x02\x00\x10\x00"
                  "data\x02\x00\x00\x00\x1A\xFF",
                  46),
      read_file(root() / "MO.wav"));
}

struct FormatCase {
  uint16_t code;
  uint32_t hz;
  uint16_t channels, bits, align;
  uint32_t byte_rate;
};

const FormatCase kFormatCases[] = {
    {0x4000, 22050, 2, 8, 2, 44100},
    {0x8000, 44100, 1, 16, 2, 88200},
    {0x80FF, 44100, 1, 16, 2, 88200},
    {0x8100, 44100, 1, 16, 2, 88200},
    {0x81FF, 44100, 1, 16, 2, 88200},
    {0xA000, 44100, 1, 16, 2, 88200},
    {0xA0FF, 44100, 1, 16, 2, 88200},
    {0xA1FF, 44100, 1, 16, 2, 88200},
    {0xA1FF, 22050, 1, 16, 2, 44100},
    // Unlisted codes, several close to listed ones: 8-bit mono.
    {0x0000, 11025, 1, 8, 1, 11025},
    {0x4001, 22050, 1, 8, 1, 22050},
    {0xC000, 44100, 1, 8, 1, 44100},
    {0xA100, 44100, 1, 8, 1, 44100},
    {0x8001, 8000, 1, 8, 1, 8000},
    {0x80FE, 16000, 1, 8, 1, 16000},
    {0x0040, 11025, 1, 8, 1, 11025},
    {0x00FF, 11025, 1, 8, 1, 11025},
    {0xFFFF, 48000, 1, 8, 1, 48000},
    {0x4080, 22050, 1, 8, 1, 22050},
    // Rates stored as they are; 2 x Hz wraps modulo 2^32.
    {0x1234, 0, 1, 8, 1, 0},
    {0x8000, 0x80000001u, 1, 16, 2, 2},
    {0x4000, 0x80000000u, 2, 8, 2, 0},
    {0x0001, 0xFFFFFFFFu, 1, 8, 1, 0xFFFFFFFFu},
};

class WaveFormats : public ToolTest,
                    public ::testing::WithParamInterface<WlkVariant> {};

TEST_P(WaveFormats, HeaderFollowsSampleFormatCode) {
  std::vector<Entry> v;
  for (size_t i = 0; i < std::size(kFormatCases); ++i) {
    Entry e;
    e.type = kFormatCases[i].code;
    e.hz = kFormatCases[i].hz;
    e.data = pattern(1 + 2 * i, static_cast<uint8_t>(i));  // odd: no pad byte
    v.push_back(e);
  }
  Archive a = make_wlk(v, GetParam());
  put("FORMATS.WLK", a.bytes);
  Tree before = snapshot(root());

  RunResult r = run_args({tool_path(root() / "FORMATS.WLK")}, root());

  Tree outputs;
  for (size_t i = 0; i < std::size(kFormatCases); ++i) {
    const auto& f = kFormatCases[i];
    outputs[out_name("FORMA", i, true, ".wav")] =
        file_node(wave_header(f.channels, f.hz, f.byte_rate, f.align, f.bits,
                              a.length[i]) +
                  v[i].data);
  }
  const unsigned n = static_cast<unsigned>(std::size(kFormatCases));
  expect_outcome(r,
                 banner() + text::kind_wlk() + count_line(n) +
                     progress_header() + counters_upto(n) + end_message(),
                 0, with(before, outputs));
}

INSTANTIATE_TEST_SUITE_P(E2E, WaveFormats,
                         ::testing::Values(WlkVariant::plain,
                                           WlkVariant::signed_ordinary,
                                           WlkVariant::signed_extended),
                         [](const auto& tp) {
                           return std::string(
                               tp.param == WlkVariant::plain ? "Plain"
                               : tp.param == WlkVariant::signed_ordinary
                                   ? "Signed"
                                   : "SignedExtended");
                         });

TEST_F(ToolTest, DatHeaderIgnoresTypeAndCopiesLargeEntriesWhole) {
  const uint32_t types[] = {0, 0x4000, 0x8000, 0xFFFFFFFFu, 7};
  std::vector<Entry> v;
  for (size_t i = 0; i < std::size(types); ++i) {
    Entry e;
    e.type = types[i];
    e.data = pattern(i == 2 ? 70000 : 5 + i, static_cast<uint8_t>(i * 3));
    v.push_back(e);
  }
  Archive a = make_dat(v);
  put("VOICES.DAT", a.bytes);
  Tree before = snapshot(root());

  RunResult r = run_args({tool_path(root() / "VOICES.DAT")}, root());

  Tree outputs;
  for (size_t i = 0; i < v.size(); ++i) {
    outputs[out_name("VOICE", i, true, ".wav")] =
        file_node(wave_header(1, 11025, 22050, 2, 16, a.length[i]) + v[i].data);
  }
  expect_outcome(r,
                 banner() + text::kind_dat() + count_line(5) +
                     progress_header() + counters_upto(5) + end_message(),
                 0, with(before, outputs));
  // The 70,000-byte entry's data chunk size, as stored.
  EXPECT_EQ(read_file(root() / "VOICE002.wav").substr(40, 4),
            std::string("\x70\x11\x01\x00", 4));
}

// ---------------------------------------------------------------------------
// The data copy: each entry from its own start, in any order, overlapping,
// with 0xFF for every byte beyond the archive's end.

class DataCopy : public ToolTest, public ::testing::WithParamInterface<Kind> {};

TEST_P(DataCopy, CopiesEachRangeAndPadsPastTheEnd) {
  const Kind kind = GetParam();
  // Lay out the data region first, then point the directory into it.
  std::vector<Entry> v(9);
  Archive probe = make_archive(kind, v);  // all entries empty: the directory size
  const uint32_t base = static_cast<uint32_t>(probe.bytes.size());
  const std::string region = pattern(600, 0x5A);
  const uint32_t end = base + static_cast<uint32_t>(region.size());
  struct Range {
    uint32_t start, length;
  };
  const Range ranges[] = {
      {base + 300, 100},  // data after the next entry's: any order
      {base, 300},        // the start of the data
      {base + 250, 100},  // overlaps both neighbours
      {base, 300},        // same range as entry 1
      {end - 3, 10},      // runs 7 bytes past the end
      {end + 100, 5},     // starts beyond the end
      {end, 4},           // starts exactly at the end
      {0, 16},            // inside the directory
      {0xFFFFFFF0u, 20},  // far beyond the end; start + length wraps
  };
  for (size_t i = 0; i < v.size(); ++i) {
    v[i].start = ranges[i].start;
    v[i].length = ranges[i].length;
    v[i].type = 0x8000;
  }
  Archive a = make_archive(kind, v);
  a.bytes += region;
  ASSERT_EQ(a.bytes.size(), end);

  expect_complete_split(std::string("COPY.") + ext_of(kind), a, kind, "COPY");

  // The entries past the end, spelled out.
  const size_t data_at = kind == Kind::mlk ? 0 : 44;
  const std::string ext = kind == Kind::mlk ? ".mid" : ".wav";
  EXPECT_PRED_FORMAT2(same_bytes, region.substr(597) + std::string(7, '\xFF'),
                      read_file(root() / ("COPY004" + ext)).substr(data_at));
  EXPECT_PRED_FORMAT2(same_bytes, std::string(5, '\xFF'),
                      read_file(root() / ("COPY005" + ext)).substr(data_at));
  EXPECT_PRED_FORMAT2(same_bytes, std::string(20, '\xFF'),
                      read_file(root() / ("COPY008" + ext)).substr(data_at));
}

INSTANTIATE_TEST_SUITE_P(E2E, DataCopy,
                         ::testing::Values(Kind::wlk, Kind::mlk, Kind::dat),
                         [](const auto& tp) {
                           return std::string(ext_of(tp.param));
                         });

// An existing file of an output name is replaced, not appended to.
TEST_F(ToolTest, ExistingOutputFileIsReplaced) {
  std::vector<Entry> v(2);
  v[0].data = pattern(10, 1);
  v[1].data = pattern(3, 2);
  Archive a = make_mlk(v);
  put("OLD000.mid", std::string(5000, 'z'));
  put("OLD001.mid", "");
  expect_complete_split("OLD.MLK", a, Kind::mlk, "OLD");
}

}  // namespace
}  // namespace e2e
