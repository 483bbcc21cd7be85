// Entries large enough for the tool's fast copy paths, with their data at
// every kind of place within a page relative to where it lands in the
// output file (the same place, a few bytes either side, anywhere else),
// overlapping, running past the archive's end and beyond it.
#include "harness.h"

#include <functional>

namespace e2e {
namespace {

constexpr uint32_t kPage = 4096;
constexpr uint32_t kBlob = 700000;

// Entry 0 is one large block laid behind the directory; every other entry
// points into it, or past the archive's end, from its own start.
std::vector<Entry> large_entries(uint32_t archive_size) {
  std::vector<Entry> e(1);
  e[0].data = pattern(kBlob, 7);
  struct Span {
    uint32_t start, length;
  } spans[] = {
      {3 * kPage + 44, 200000},           // beside its place in a WAVE file
      {5 * kPage, 200000},                // beside its place in a MIDI file
      {7 * kPage + 40, 150000},           // a few bytes before either
      {9 * kPage + 48, 150000},           // a few bytes after
      {11 * kPage + 4, 150000},
      {13 * kPage + 772, 1100000},        // past the end, elsewhere in a page
      {100 * kPage + 44, 400000},         // past the end, beside its place
      {3 * kPage + 44, 200000},           // the same data twice
      {archive_size - 1000, 70000},       // its last 1000 bytes only
      {archive_size + 5, 70000},          // beyond the end
      {65536, 65536},                     // just large enough
      {65535, 65535},                     // just too small
  };
  for (const Span& s : spans) {
    Entry x;
    x.start = s.start;
    x.length = s.length;
    e.push_back(x);
  }
  return e;
}

struct LargeCase {
  const char* name;
  const char* file;
  Kind kind;
  std::function<Archive(const std::vector<Entry>&)> build;
};

void PrintTo(const LargeCase& c, std::ostream* os) { *os << c.name; }

class LargeEntries : public ToolTest, public ::testing::WithParamInterface<LargeCase> {};

TEST_P(LargeEntries, AreCopiedWholeWhereverTheirDataLies) {
  const LargeCase& c = GetParam();
  // Starts don't change the archive's size, so a first build gives it.
  const size_t size = c.build(large_entries(0)).bytes.size();
  Archive a = c.build(large_entries(static_cast<uint32_t>(size)));
  ASSERT_EQ(a.bytes.size(), size);
  expect_complete_split(c.file, a, c.kind, "BIG");
}

INSTANTIATE_TEST_SUITE_P(
    E2E, LargeEntries,
    ::testing::Values(
        LargeCase{"PlainWlk", "BIG.WLK", Kind::wlk,
                  [](const std::vector<Entry>& e) { return make_wlk(e); }},
        LargeCase{"ExtendedWlk", "BIG.WLK", Kind::wlk,
                  [](const std::vector<Entry>& e) {
                    return make_wlk(e, {WlkVariant::signed_extended});
                  }},
        LargeCase{"Dat", "BIG.DAT", Kind::dat,
                  [](const std::vector<Entry>& e) { return make_dat(e); }},
        LargeCase{"Mlk", "BIG.MLK", Kind::mlk,
                  [](const std::vector<Entry>& e) { return make_mlk(e); }}),
    [](const ::testing::TestParamInfo<LargeCase>& info) { return info.param.name; });

}  // namespace
}  // namespace e2e
