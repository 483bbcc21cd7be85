// A fault case that cannot set up its condition here (no mount capability,
// no unprivileged user, no strace) skips itself on a developer's machine,
// but fails under CI=true and says what is missing: a skip would pass for a
// pass there.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>

namespace setup {

inline bool in_ci() {
  const char* ci = std::getenv("CI");
  return ci != nullptr && std::strcmp(ci, "true") == 0;
}

}  // namespace setup

// CANNOT_SET_UP("mounting a tmpfs needs CAP_SYS_ADMIN"); `why` may be a
// chain of << operands.
#define CANNOT_SET_UP(why)                                                    \
  do {                                                                        \
    if (::setup::in_ci())                                                     \
      GTEST_FAIL() << "CI=true, and this case cannot set up its condition: " \
                   << why;                                                    \
    else                                                                      \
      GTEST_SKIP() << why;                                                    \
  } while (0)
