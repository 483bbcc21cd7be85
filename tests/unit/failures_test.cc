#include <gtest/gtest.h>

#include <iterator>

#include "text/failures.h"
#include "text/messages.h"

namespace wmd {
namespace {

// failure() indexes the table by code: a row out of place would give a
// front end one failure's name with another's text.
TEST(Failures, EachCodeFindsItsOwnNameAndText) {
  struct Want {
    FailureCode code;
    const char* name;
    const char* message;
  } want[] = {{FailureCode::kNotFound, "not-found", text::kNotFound},
              {FailureCode::kUnknownKind, "unknown-kind", text::kUnknownKind},
              {FailureCode::kCannotCreate, "cannot-create", text::kCannotCreate}};
  ASSERT_EQ(std::size(kFailures), std::size(want));
  for (const Want& w : want) {
    const Failure& f = failure(w.code);
    EXPECT_EQ(f.code, w.code) << w.name;
    EXPECT_STREQ(f.name, w.name);
    EXPECT_EQ(f.message, w.message) << w.name;
  }
}

}  // namespace
}  // namespace wmd
