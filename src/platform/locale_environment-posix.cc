/*
 * Picks the name afresh from the environment on each call, keeping nothing between calls.
 */
#include "platform/locale_environment-posix.h"

#include <cstdlib>

namespace wmd {

std::string locale_of_category(const char* category_variable) {
  for (const char* name : {"LC_ALL", category_variable, "LANG"}) {
    const char* value = std::getenv(name);
    if (value != nullptr && *value != '\0') return value;
  }
  return {};
}

}  // namespace wmd
