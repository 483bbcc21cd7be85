// The few words the command line takes besides an archive: the usage and
// the version. Any other first argument, "./--help" among them, names an
// archive.
#pragma once

#include "platform/platform.h"

namespace wmd {

enum class Request { split, usage, version };

// What the first argument (null in interactive mode) asks for.
Request request_of(const char* argument, const Platform& sys);

// Prints the usage in the user's language, or the version and licence.
void print_usage(Platform& sys);
void print_version(Console& con);

}  // namespace wmd
