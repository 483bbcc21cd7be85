// One run of the tool, from the banner to the exit status.
#pragma once

#include "platform/platform.h"

namespace wmd {

inline constexpr int kExitOk = 0;
inline constexpr int kExitFailure = 255;

// argument: the first command-line argument, or null for interactive mode.
// Returns the process's exit status.
int run(const char* argument, Platform& sys);

}  // namespace wmd
