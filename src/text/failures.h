// The ways a run can fail: each with the name the front ends know it by and
// the console text the tool ends with.
#pragma once

#include <cstddef>
#include <cstdint>
#include <iterator>

#include "text/messages.h"

namespace wmd {

enum class FailureCode : uint8_t { kNotFound, kUnknownKind, kCannotCreate };

struct Failure {
  FailureCode code;
  const char* name;  // kebab-case
  const char* message;
};

// In the order of the codes.
inline constexpr Failure kFailures[] = {
    {FailureCode::kNotFound, "not-found", text::kNotFound},
    {FailureCode::kUnknownKind, "unknown-kind", text::kUnknownKind},
    {FailureCode::kCannotCreate, "cannot-create", text::kCannotCreate},
};

// failure() indexes the table by code: a row out of place would give a
// front end one failure's name with another's text.
constexpr bool each_row_at_its_code() {
  for (size_t i = 0; i < std::size(kFailures); ++i) {
    if (static_cast<size_t>(kFailures[i].code) != i) return false;
  }
  return std::size(kFailures) == static_cast<size_t>(FailureCode::kCannotCreate) + 1;
}
static_assert(each_row_at_its_code(), "kFailures must hold every code once, in the order of the codes");

constexpr const Failure& failure(FailureCode code) {
  return kFailures[static_cast<size_t>(code)];
}

}  // namespace wmd
