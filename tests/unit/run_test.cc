// The run against the fake platform: what reaches the system.
#include <gtest/gtest.h>

#include "fakes.h"
#include "run/run.h"
#include "support/archive_builder.h"
#include "text/messages.h"

namespace wmd {
namespace {

using testing::FakePlatform;

// The longest path the system opens is tried; one byte more is refused as
// not found without being tried, whether it is the argument or typed.
TEST(PathLimit, TheLongestPathIsTriedAndOneByteMoreIsNot) {
  constexpr size_t kLimit = 99;
  for (const bool typed : {false, true}) {
    for (const size_t length : {kLimit, kLimit + 1}) {
      const std::string path = std::string(length - 4, 'A') + ".MLK";
      FakePlatform sys(typed ? path + "\n" : "");
      sys.path_limit = kLimit;
      sys.files[path] =
          archive_builder::archive(kMlk, kMlkLayout, {archive_builder::entry({0x4D})}).bytes;

      const int status = run(typed ? nullptr : path.c_str(), sys);

      const std::string how = (typed ? "typed, " : "argument, ") + std::to_string(length);
      const std::string& said = sys.script().output;
      if (length <= kLimit) {
        EXPECT_EQ(status, kExitOk) << how;
        EXPECT_EQ(sys.opened, std::vector<std::string>{path}) << how;
      } else {
        EXPECT_EQ(status, kExitFailure) << how;
        EXPECT_TRUE(sys.opened.empty()) << how << ": tried " << sys.opened.front().size();
        ASSERT_GE(said.size(), std::string(text::kNotFound).size()) << how;
        EXPECT_EQ(said.substr(said.size() - std::string(text::kNotFound).size()), text::kNotFound)
            << how;
      }
    }
  }
}

}  // namespace
}  // namespace wmd
