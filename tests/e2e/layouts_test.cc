// The four directory layouts (plain WLK, signed WLK with ordinary or extended
// entries, MLK, DAT), the signature test, the plain-WLK count-0 rule, and the
// refusal of archives whose count exceeds the table or whose count or
// directory is cut short.

#include "harness.h"

namespace e2e {
namespace {

std::vector<Entry> entries(size_t n, uint8_t seed) {
  static const uint16_t kTypes[] = {0x4000, 0x8000, 0x0000, 0xA1FF, 0x4001};
  std::vector<Entry> v;
  for (size_t i = 0; i < n; ++i) {
    Entry e;
    e.data = pattern(3 + 11 * i, static_cast<uint8_t>(seed + 17 * i));
    e.type = kTypes[i % 5];
    e.hz = 8000 + 1000 * static_cast<uint32_t>(i);
    v.push_back(e);
  }
  return v;
}

// ---------------------------------------------------------------------------
// Every layout with three entries and junk in every byte marked not read.

struct LayoutCase {
  const char* name;
  const char* file;
  Kind kind;
  Archive (*build)();
};
void PrintTo(const LayoutCase& c, std::ostream* os) { *os << c.name; }

class Layouts : public ToolTest,
                public ::testing::WithParamInterface<LayoutCase> {};

TEST_P(Layouts, EveryEntryIsSplitOut) {
  const auto& c = GetParam();
  expect_complete_split(c.file, c.build(), c.kind, "TRACK");
}

Archive signed_with_variant(uint8_t v) {
  return make_wlk(entries(3, 40 + v), WlkVariant::signed_ordinary, std::nullopt,
                  v);
}

INSTANTIATE_TEST_SUITE_P(
    E2E, Layouts,
    ::testing::Values(
        LayoutCase{"PlainWlk", "TRACKS.WLK", Kind::wlk,
                   [] { return make_wlk(entries(3, 1)); }},
        LayoutCase{"SignedVariant0", "TRACKS.WLK", Kind::wlk,
                   [] { return signed_with_variant(0); }},
        LayoutCase{"SignedVariant1", "TRACKS.WLK", Kind::wlk,
                   [] { return signed_with_variant(1); }},
        LayoutCase{"SignedVariant2", "TRACKS.WLK", Kind::wlk,
                   [] { return signed_with_variant(2); }},
        LayoutCase{"SignedVariant4", "TRACKS.WLK", Kind::wlk,
                   [] { return signed_with_variant(4); }},
        LayoutCase{"SignedVariantFF", "TRACKS.WLK", Kind::wlk,
                   [] { return signed_with_variant(0xFF); }},
        LayoutCase{"SignedExtended", "TRACKS.WLK", Kind::wlk,
                   [] {
                     return make_wlk(entries(3, 2),
                                     WlkVariant::signed_extended);
                   }},
        LayoutCase{"Mlk", "TRACKS.MLK", Kind::mlk,
                   [] { return make_mlk(entries(3, 3)); }},
        LayoutCase{"Dat", "TRACKS.DAT", Kind::dat,
                   [] { return make_dat(entries(3, 4)); }},
        // Bytes 2-3 of a DAT archive are not part of the count.
        LayoutCase{"DatCountIgnoresBytes2And3", "TRACKS.DAT", Kind::dat,
                   [] {
                     Archive a = make_dat(entries(2, 5));
                     a.bytes[2] = '\x07';
                     a.bytes[3] = '\x01';
                     return a;
                   }},
        // The signature is "WLK" exactly: anything else is a plain archive.
        // A count of 87 puts a 'W' (0x57) at offset 0.
        LayoutCase{"WButNotSignature", "TRACKS.WLK", Kind::wlk,
                   [] { return make_wlk(entries(87, 6)); }},
        // The contents never decide the kind: an MLK archive may begin
        // with "WLK" and hold a 3 at offset 10. Count 87 is the 'W'; offset
        // 1 is the first record's unread byte; offset 2 the low byte of its
        // start (0x4B, 'K'); offset 10 the second record's unread byte.
        LayoutCase{"MlkBeginningWithSignature", "TRACKS.MLK", Kind::mlk,
                   [] {
                     auto v = entries(87, 7);
                     v[0].start = 0x4B;
                     v[0].length = 40;
                     Archive a = make_mlk(v);
                     a.bytes[1] = 'L';
                     a.bytes[10] = 3;
                     return a;
                   }}),
    [](const auto& tp) { return std::string(tp.param.name); });

TEST_F(ToolTest, MlkCount255FillsTheTable) {
  std::vector<Entry> v;
  for (int i = 0; i < 255; ++i) {
    Entry e;
    e.data = pattern(1 + i % 4, static_cast<uint8_t>(i));
    v.push_back(e);
  }
  Archive a = make_mlk(v);
  ASSERT_EQ(static_cast<uint8_t>(a.bytes[0]), 255);
  expect_complete_split("MANY.MLK", a, Kind::mlk, "MANY");
}

// ---------------------------------------------------------------------------
// Plain WLK: a count of 0 becomes 1 when the byte at offset 4 (the low byte
// of the first record's start) is 0x10.

// The one-entry archive 00 00 | 00 00 10 00 00 00 08 00 00 00 11 2B 00 00
// followed by its 8 data bytes.
Archive count_zero_with_0x10() {
  Archive a;
  a.bytes = Bytes()
                .u16(0)
                .u16(0)
                .u32(16)
                .u32(8)
                .u32(11025)
                .raw(std::string("\x01\x0A\x0D\xFF\x00\x80\x7F\x1A", 8))
                .str();
  a.start = {16};
  a.length = {8};
  a.type = {0};
  a.hz = {11025};
  return a;
}

TEST_F(ToolTest, PlainCountZeroWithStart16HasOneEntry) {
  Archive a = count_zero_with_0x10();
  // Built by hand from the field layout, so check the builder once too.
  ASSERT_EQ(a.bytes.substr(0, 16),
            std::string("\x00\x00\x00\x00\x10\x00\x00\x00\x08\x00\x00\x00"
                        "\x11\x2B\x00\x00",
                        16));
  // One entry: no number in the name, type 0 is 8-bit mono.
  put("ONE.WLK", a.bytes);
  Tree before = snapshot(root());
  RunResult r = run_args({tool_path(root() / "ONE.WLK")}, root());
  expect_outcome(
      r,
      text::banner() + text::kind_wlk() + text::count_line(1) +
          text::progress_header() + text::counter(1) + text::end_message(),
      0,
      with(before,
           {{"ONE.wav",
             file_node(wave_header(1, 11025, 11025, 1, 8, 8) +
                       std::string("\x01\x0A\x0D\xFF\x00\x80\x7F\x1A", 8))}}));
}

struct CountZeroCase {
  const char* name;
  std::string bytes;
};
void PrintTo(const CountZeroCase& c, std::ostream* os) { *os << c.name; }

class PlainCountZero : public ToolTest,
                       public ::testing::WithParamInterface<CountZeroCase> {};

// Archives that keep count 0: the count line shows 0 and nothing is written.
TEST_P(PlainCountZero, HasNoEntries) {
  expect_complete_split("ZERO.WLK", Archive{GetParam().bytes, {}, {}, {}, {}},
                        Kind::wlk, "ZERO");
}

INSTANTIATE_TEST_SUITE_P(
    E2E, PlainCountZero,
    ::testing::Values(
        CountZeroCase{
            "Offset4Holds0x11",
            Bytes().u16(0).u16(0).u32(0x11).u32(8).u32(11025).fill(9, 0x55)},
        CountZeroCase{
            "Offset4Holds0x00",
            Bytes().u16(0).u16(0).u32(0x1000).u32(8).u32(1).fill(30, 0x10)},
        // The look at offset 4 meeting the end is no fault.
        CountZeroCase{"TwoBytes", Bytes().u16(0)},
        CountZeroCase{"ThreeBytes", Bytes().u16(0).u8(0x10)},
        CountZeroCase{"FourBytes", Bytes().u16(0).u16(0x1010)}),
    [](const auto& tp) { return std::string(tp.param.name); });

TEST_F(ToolTest, PlainNonZeroCountIgnoresOffset4) {
  auto v = entries(3, 8);
  v[0].start = 0x10;  // byte 0x10 at offset 4
  Archive a = make_wlk(v);
  ASSERT_EQ(a.bytes[4], '\x10');
  expect_complete_split("THREE.WLK", a, Kind::wlk, "THREE");
}

// ---------------------------------------------------------------------------
// Signed WLK edge cases that still succeed.

// The last record's trailing unread bytes (8, or 8 + 12 with extended
// entries) may be missing: the archive ends right after its Hz field, or
// partway through the unread tail.
struct TailCase {
  const char* name;
  WlkVariant variant;
  size_t cut;  // bytes removed from the end of the directory
};
void PrintTo(const TailCase& c, std::ostream* os) { *os << c.name; }

class SignedShortTail : public ToolTest,
                        public ::testing::WithParamInterface<TailCase> {};

TEST_P(SignedShortTail, UnreadTailOfLastRecordIsNotRequired) {
  const auto& c = GetParam();
  // Data lies inside the directory itself, and one entry runs past the end.
  std::vector<Entry> v(3);
  v[0].start = 0;
  v[0].length = 12;
  v[0].type = 0x8100;
  v[1].start = 20;
  v[1].length = 30;
  v[1].type = 0x4000;
  v[2].start = 40;
  v[2].length = 200;
  v[2].type = 0x1234;
  Archive a = make_wlk(v, c.variant);
  ASSERT_GE(a.bytes.size(), c.cut);
  a.bytes.resize(a.bytes.size() - c.cut);
  expect_complete_split("SHORT.WLK", a, Kind::wlk, "SHORT");
}

INSTANTIATE_TEST_SUITE_P(
    E2E, SignedShortTail,
    ::testing::Values(
        TailCase{"OrdinaryWithoutTail", WlkVariant::signed_ordinary, 8},
        TailCase{"OrdinaryPartOfTail", WlkVariant::signed_ordinary, 3},
        TailCase{"ExtendedWithoutTail", WlkVariant::signed_extended, 20},
        TailCase{"ExtendedWithoutLast12", WlkVariant::signed_extended, 12},
        TailCase{"ExtendedPartOfTail", WlkVariant::signed_extended, 15}),
    [](const auto& tp) { return std::string(tp.param.name); });

// "WLK" and a count of 0 at offsets 8-9, ten bytes in all: a signed archive
// with no entries (read as a plain one, its count would be 0x4C57).
TEST_F(ToolTest, SignedTenByteArchiveHasNoEntries) {
  Archive a{Bytes().raw("WLK").fill(5, 0x33).u16(0), {}, {}, {}, {}};
  expect_complete_split("TEN.WLK", a, Kind::wlk, "TEN");
}

// ---------------------------------------------------------------------------
// Refused archives: a count above the 999-record table, or an archive that
// ends inside its count or inside a record field that is read. The kind
// message comes first, then the format failure; no count line, no file.

std::vector<Entry> tiny_entries(size_t n) {
  std::vector<Entry> v(n);
  for (size_t i = 0; i < n; ++i) v[i].data = std::string(1, char(i));
  return v;
}

struct RefusedCase {
  const char* name;
  const char* file;
  Kind kind;
  std::string bytes;
};
void PrintTo(const RefusedCase& c, std::ostream* os) { *os << c.name; }

class Refused : public ToolTest,
                public ::testing::WithParamInterface<RefusedCase> {};

TEST_P(Refused, FormatCannotBeDetermined) {
  const auto& c = GetParam();
  expect_format_refused(c.file, c.bytes, c.kind);
}

std::string cut(std::string s, size_t n) {
  s.resize(s.size() - n);
  return s;
}

INSTANTIATE_TEST_SUITE_P(
    CountAboveTable, Refused,
    ::testing::Values(
        RefusedCase{"Plain1000", "BIG.WLK", Kind::wlk,
                    make_wlk(tiny_entries(1000)).bytes},
        RefusedCase{
            "Signed1000", "BIG.WLK", Kind::wlk,
            make_wlk(tiny_entries(1000), WlkVariant::signed_ordinary).bytes},
        RefusedCase{"Extended65535NoRecords", "BIG.WLK", Kind::wlk,
                    make_wlk({}, WlkVariant::signed_extended, 65535).bytes},
        RefusedCase{"Dat1000", "BIG.DAT", Kind::dat,
                    make_dat(tiny_entries(1000)).bytes},
        RefusedCase{"Dat65535", "BIG.DAT", Kind::dat,
                    make_dat(tiny_entries(2), 65535).bytes},
        // "wl" as a plain count is 0x6C77: lower case is no signature.
        RefusedCase{
            "LowerCaseSignature", "BIG.WLK", Kind::wlk,
            "wlk" + make_wlk(tiny_entries(1), WlkVariant::signed_ordinary)
                        .bytes.substr(3)},
        // "WL" and no K: plain, count 0x4C57.
        RefusedCase{
            "SignatureWithoutK", "BIG.WLK", Kind::wlk,
            "WLk" + make_wlk(tiny_entries(1), WlkVariant::signed_ordinary)
                        .bytes.substr(3)},
        // A DAT archive that begins with "WLK" is read as DAT: count 0x4C57.
        RefusedCase{
            "DatBeginningWithSignature", "X.DAT", Kind::dat,
            make_wlk(tiny_entries(1), WlkVariant::signed_ordinary).bytes}),
    [](const auto& tp) { return std::string(tp.param.name); });

INSTANTIATE_TEST_SUITE_P(
    CutShort, Refused,
    ::testing::Values(
        RefusedCase{"EmptyWlk", "E.WLK", Kind::wlk, ""},
        RefusedCase{"EmptyMlk", "E.MLK", Kind::mlk, ""},
        RefusedCase{"EmptyDat", "E.DAT", Kind::dat, ""},
        RefusedCase{"OneByteWlk", "E.WLK", Kind::wlk, "\x01"},
        RefusedCase{"OneByteDat", "E.DAT", Kind::dat, "\x01"},
        RefusedCase{
            "PlainSecondRecordInStart", "E.WLK", Kind::wlk,
            Bytes().u16(2).u16(0).u32(30).u32(1).u32(8000).u16(0).u16(30)},
        RefusedCase{"PlainLastRecordInHz", "E.WLK", Kind::wlk,
                    Bytes().u16(1).u16(0).u32(0).u32(4).u16(8000)},
        RefusedCase{"PlainCountZeroBecomesOneButNoRecord", "E.WLK", Kind::wlk,
                    Bytes().u16(0).u16(0).u8(0x10)},
        RefusedCase{"PlainCountZeroBecomesOneRecordInLength", "E.WLK",
                    Kind::wlk, Bytes().u16(0).u16(0).u32(16).u16(8)},
        RefusedCase{"SignedInCount", "E.WLK", Kind::wlk,
                    Bytes().raw("WLK").fill(5, 0).u8(1)},
        RefusedCase{"SignedNoDirectory", "E.WLK", Kind::wlk,
                    Bytes().raw("WLK").fill(5, 0).u16(1).u8(0).u8(0)},
        RefusedCase{
            "SignedRecordInLength", "E.WLK", Kind::wlk,
            Bytes().raw("WLK").fill(5, 0).u16(1).u8(0).u8(0).u16(0).u32(0).u16(
                5)},
        // A record before the last one must be complete to reach the next.
        RefusedCase{
            "ExtendedSecondRecordInType", "E.WLK", Kind::wlk,
            cut(make_wlk({{}, {}}, WlkVariant::signed_extended).bytes, 33)},
        RefusedCase{"MlkNoRecord", "E.MLK", Kind::mlk, Bytes().u8(1)},
        RefusedCase{"MlkRecordInStart", "E.MLK", Kind::mlk,
                    Bytes().u8(1).u8(0).u16(0)},
        RefusedCase{"MlkSecondRecordInLength", "E.MLK", Kind::mlk,
                    cut(make_mlk({{}, {}}).bytes, 1)},
        RefusedCase{"DatNoRecord", "E.DAT", Kind::dat,
                    Bytes().u16(1).u16(0xFFFF)},
        RefusedCase{"DatNoBytes2And3NoRecord", "E.DAT", Kind::dat,
                    Bytes().u16(1)},
        RefusedCase{"DatRecordInLength", "E.DAT", Kind::dat,
                    Bytes().u16(1).u16(0).u32(7).u32(0).u16(1)}),
    [](const auto& tp) { return std::string(tp.param.name); });

// Unread bytes are never required: a DAT count of 0 needs no bytes 2-3 and
// an MLK count of 0 is the whole archive.
struct EmptyCase {
  const char* name;
  const char* file;
  Kind kind;
  std::string bytes;
};
void PrintTo(const EmptyCase& c, std::ostream* os) { *os << c.name; }

class NoEntries : public ToolTest,
                  public ::testing::WithParamInterface<EmptyCase> {};

TEST_P(NoEntries, CompleteRunWithoutFiles) {
  const auto& c = GetParam();
  expect_complete_split(c.file, Archive{c.bytes, {}, {}, {}, {}}, c.kind,
                        "NONE");
}

INSTANTIATE_TEST_SUITE_P(
    E2E, NoEntries,
    ::testing::Values(
        EmptyCase{"DatTwoBytes", "N.DAT", Kind::dat, Bytes().u16(0)},
        EmptyCase{"DatThreeBytes", "N.DAT", Kind::dat, Bytes().u16(0).u8(0xFF)},
        EmptyCase{"DatWithJunk", "N.DAT", Kind::dat,
                  Bytes().u16(0).u16(0xFFFF).u32(1).u32(2)},
        EmptyCase{"MlkOneByte", "N.MLK", Kind::mlk, Bytes().u8(0)},
        EmptyCase{"MlkWithJunk", "N.MLK", Kind::mlk,
                  Bytes().u8(0).u32(1).u32(5).u8(3)}),
    [](const auto& tp) { return std::string(tp.param.name); });

}  // namespace
}  // namespace e2e
