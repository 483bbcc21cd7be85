// The browser engine's JSON answers, built natively: the fields the worker
// reads, spelled out by hand.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "answers.h"
#include "json_writer.h"
#include "unit/fakes.h"
#include "unit/signed_wlk.h"

namespace wmd {
namespace {

using testing::MemoryArchive;
using testing::signed_wlk;

// "ファイル形式が判断できません。" and "wlk形式と判断されました。\n".
constexpr char kUnknownKindBytes[] =
    "[131,116,131,64,131,67,131,139,140,96,142,174,130,170,148,187,146,102,130,197,130,171,"
    "130,220,130,185,130,241,129,66]";
// The closing 10 is the newline shown in the text above; the other message ends without one.
constexpr char kWlkKindBytes[] =
    "[119,108,107,140,96,142,174,130,198,148,187,146,102,130,179,130,234,130,220,130,181,130,"
    "189,129,66,10]";

// Runs the same steps for each test: the name and bytes fill c, and the answer is then built from
// c, so read_contents has to come first. What read_contents returns is not looked at; a refused
// archive shows itself in the JSON. The base goes into the entry names alone, which is why it can
// differ from the archive's name.
std::string answer_for(std::vector<uint8_t> bytes, const char* name, const char* base) {
  MemoryArchive fp(std::move(bytes));
  ArchiveContents c;
  read_contents(fp, name, c);
  return open_answer(c, base, refusal_of(fp, name, c));
}

// The wave numbers follow from one another: 1 channel of 16 bits gives a blockAlign of 2, and
// 22050 times 2 a byteRate of 44100. The second entry has length 0, so it gets no file and a null
// name but keeps its wave, and it still uses up a number: the next name ends in 002, not 001.
TEST(EngineAnswers, EntriesGoWithNamesAndFormats) {
  // The base name holds a quote and a backslash, which JSON must escape.
  EXPECT_EQ(answer_for(signed_wlk(), "X.WLK", "S\"\\"),
            std::string("{\"ok\":true,\"kind\":\"wlk\",\"layout\":\"signed\","
                        "\"holdsMidi\":false,\"formatPerEntry\":true,\"kindMessage\":") +
                kWlkKindBytes +
                ",\"count\":3,\"entries\":["
                "{\"start\":78,\"length\":6,\"getsFile\":true,\"name\":\"S\\\"\\\\000.wav\","
                "\"wave\":{\"formatTag\":1,\"channels\":1,\"bitsPerSample\":16,"
                "\"sampleRate\":22050,\"blockAlign\":2,\"byteRate\":44100,\"headerBytes\":44}},"
                "{\"start\":84,\"length\":0,\"getsFile\":false,\"name\":null,"
                "\"wave\":{\"formatTag\":1,\"channels\":2,\"bitsPerSample\":8,"
                "\"sampleRate\":11025,\"blockAlign\":2,\"byteRate\":22050,\"headerBytes\":44}},"
                "{\"start\":84,\"length\":3,\"getsFile\":true,\"name\":\"S\\\"\\\\002.wav\","
                "\"wave\":{\"formatTag\":1,\"channels\":1,\"bitsPerSample\":8,"
                "\"sampleRate\":8000,\"blockAlign\":1,\"byteRate\":8000,\"headerBytes\":44}}]}");
}

// A single entry gets the bare base as its name, M.mid, with no 000.
TEST(EngineAnswers, MidiEntriesHaveNoWaveAndNoLayout) {
  // One entry of 3 bytes at 10.
  const std::vector<uint8_t> mlk =
      archive_builder::archive(kMlk, kMlkLayout, {archive_builder::entry({0x4D, 0x54, 0x68})}).bytes;
  // The message's bytes after the first are left unchecked, so the answer is matched in two
  // pieces, its start and its end.
  const std::string got = answer_for(mlk, "M.mlk", "M");
  // Searching backwards from position 0 can match nowhere but at the start, so a result of 0 means
  // "begins with".
  EXPECT_EQ(got.rfind("{\"ok\":true,\"kind\":\"mlk\",\"layout\":null,"
                      "\"holdsMidi\":true,\"formatPerEntry\":false,\"kindMessage\":[109,", 0), 0u)
      << got;
  EXPECT_NE(got.find(",\"count\":1,\"entries\":[{\"start\":10,\"length\":3,\"getsFile\":true,"
                     "\"name\":\"M.mid\",\"wave\":null}]}"),
            std::string::npos)
      << got;
}

// Both archives are empty, yet the first is refused for its kind letter: the name is judged before
// the bytes.
TEST(EngineAnswers, FailuresCarryTheirCodeAndWhatWasPrintedBefore) {
  EXPECT_EQ(answer_for({}, "SOUND.XYZ", ""),
            std::string("{\"ok\":false,\"code\":\"unknown-kind\",\"message\":") +
                kUnknownKindBytes +
                ",\"kindMessage\":null,\"kind\":null,\"refusal\":\"kind-letter\",\"count\":null}");
  // The kind was decided and printed before the empty archive failed.
  EXPECT_EQ(answer_for({}, "EMPTY.WLK", ""),
            std::string("{\"ok\":false,\"code\":\"unknown-kind\",\"message\":") +
                kUnknownKindBytes + ",\"kindMessage\":" + kWlkKindBytes +
                ",\"kind\":\"wlk\",\"refusal\":\"empty\",\"count\":null}");
}

// Why each refused archive was refused, as the name and the bytes decide
// it: the name counts in bytes, so "Wé" (W and two bytes of UTF-8) has the
// kind letter W.
TEST(EngineAnswers, RefusalsSayWhy) {
  // The signature fills the first 8 bytes, and the count follows at offset 8, low byte first: E8
  // 03 00 00 is 0x3E8, or 1000.
  const std::vector<uint8_t> signed_many = {'W', 'L', 'K', 0, 0, 0, 0, 0, 0xE8, 0x03, 0, 0};
  // In these rows the kind fits the byte third from the end: W in CUT.WLK, D in MANY.DAT, T in
  // NOTES.TXT, which is no kind. A name of two bytes has no such byte and is refused as short.
  const struct {
    const char* name;
    std::vector<uint8_t> bytes;
    // The end of the expected JSON without its closing brace. The count is a number just for
    // too-many, where it was read before the refusal.
    const char* kind_refusal_count;
  } cases[] = {
      {"AB", {1, 2, 3}, R"("kind":null,"refusal":"short-name","count":null)"},
      {"\xC3\xA9", {1, 2, 3}, R"("kind":null,"refusal":"short-name","count":null)"},
      {"NOTES.TXT", {1, 2, 3}, R"("kind":null,"refusal":"kind-letter","count":null)"},
      {"EMPTY.MLK", {}, R"("kind":"mlk","refusal":"empty","count":null)"},
      {"W\xC3\xA9", {}, R"("kind":"wlk","refusal":"empty","count":null)"},
      {"MANY.DAT", {0xE8, 0x03, 0, 0}, R"("kind":"dat","refusal":"too-many","count":1000)"},
      {"MANY.WLK", signed_many, R"("kind":"wlk","refusal":"too-many","count":1000)"},
      {"CUT.WLK", {2, 0, 0x10, 0}, R"("kind":"wlk","refusal":"directory-cut","count":null)"},
      {"W\xC3\xA9", {5}, R"("kind":"wlk","refusal":"directory-cut","count":null)"},
  };
  for (const auto& c : cases) {
    const std::string got = answer_for(c.bytes, c.name, "");
    EXPECT_EQ(got.rfind("{\"ok\":false,\"code\":\"unknown-kind\",", 0), 0u) << c.name << ": " << got;
    const std::string tail = std::string(c.kind_refusal_count) + "}";
    // The min keeps the start of the substring from going below zero: were the answer shorter than
    // the tail, the whole of it would be compared and printed.
    EXPECT_EQ(got.substr(got.size() - std::min(got.size(), tail.size())), tail) << c.name;
  }
  // An archive it can read has no refusal.
  const std::string read = answer_for(signed_wlk(), "W\xC3\xA9", "W");
  EXPECT_EQ(read.rfind("{\"ok\":true,\"kind\":\"wlk\",\"layout\":\"signed\",", 0), 0u) << read;
}

// The commas and neighbouring keys in the patterns pin the order as well: not-found comes first,
// and cannot-create follows unknown-kind directly.
TEST(EngineAnswers, FailuresListEveryCodeWithItsText) {
  const std::string got = failures_answer();
  EXPECT_EQ(got.rfind("{\"not-found\":[131,116,", 0), 0u) << got;
  EXPECT_NE(got.find(std::string(",\"unknown-kind\":") + kUnknownKindBytes + ",\"cannot-create\":["),
            std::string::npos)
      << got;
  EXPECT_EQ(got.back(), '}');
}

TEST(EngineAnswers, ControlBytesAreEscaped) {
  JsonWriter j;
  j.begin_array();
  j.string(std::string("a\x01\x1F\n", 4));
  j.boolean(false);
  j.end_array();
  EXPECT_EQ(j.text(), "[\"a\\u0001\\u001f\\u000a\",false]");
}

}  // namespace
}  // namespace wmd
