// A NUL byte typed at a prompt: the typed text ends there, as it does in the
// tool's text buffers, so the file system never sees a name cut short at the
// NUL (which made every entry land in one file without an extension).

#include "harness.h"

namespace e2e {
namespace {

using namespace std::string_literals;

struct NulCase {
  const char* name;
  std::string typed;  // what is typed at the path and base-name prompts
  const char* base;   // the base name the files must carry
};

class TypedNul : public ToolTest, public ::testing::WithParamInterface<NulCase> {};

TEST_P(TypedNul, EndsTheTypedText) {
  const auto& c = GetParam();
  std::vector<Entry> entries;
  for (size_t i = 0; i < 3; ++i) entries.push_back(Entry{pattern(9 + i, static_cast<uint8_t>(i))});
  Archive a = make_mlk(entries);
  put("SND.MLK", a.bytes);
  Tree before = snapshot(root());
  Split s = expected_split(a, Kind::mlk, c.base);

  RunResult r = run_typed(c.typed, root());
  expect_outcome(r,
                 text::banner() + text::path_prompt() + text::kind_mlk() + text::count_line(3) +
                     text::base_prompt() + text::progress_header() + s.counters +
                     text::end_message(),
                 0, with(before, s.files));
}

INSTANTIATE_TEST_SUITE_P(
    Hostile, TypedNul,
    ::testing::Values(NulCase{"InTheBaseName", "SND.MLK\nTU\0X\n"s, "TU"},
                      NulCase{"FirstInTheBaseName", "SND.MLK\n\0AB\n"s, ""},
                      // The kind letter is the third byte from the end of
                      // the text, not of the word typed.
                      NulCase{"InThePath", "SND.MLK\0WX\nTU\n"s, "TU"}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace e2e
