// The ways a run can fail: each with the name the front ends know it by and
// the console text the tool ends with.
#pragma once

#include <cstddef>
#include <cstdint>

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

constexpr const Failure& failure(FailureCode code) {
  return kFailures[static_cast<size_t>(code)];
}

}  // namespace wmd
