// wmdpack: the command line, the files it names, and the archive written
// through a temporary file that takes OUT's name only once it is complete.
#pragma once

#include <string>
#include <vector>

#include "platform/platform.h"

namespace wmd::pack {

// Exit statuses.
inline constexpr int kPacked = 0;
inline constexpr int kRefused = 1;
inline constexpr int kWrongUsage = 2;

// args: every argument after the program's name, as the run's bytes.
int run(const std::vector<std::string>& args, Platform& sys);

}  // namespace wmd::pack
