// The user's locale as the environment gives it, read the POSIX way.
#pragma once

#include <string>

namespace wmd {

// The locale the environment gives a category: LC_ALL, else the category's
// own variable (such as "LC_CTYPE"), else LANG; the first that is set and
// not empty, or "" when none is.
std::string locale_of_category(const char* category_variable);

}  // namespace wmd
