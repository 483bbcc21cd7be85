/*
 * Matches the first argument whole and case-sensitively against a few words, and prints the texts
 * that answer them.
 */
#include "run/options.h"

#include <string_view>

#include "text/messages.h"

#ifndef WMDSPLIT_VERSION
#error "WMDSPLIT_VERSION comes from the project's version in CMakeLists.txt"
#endif

namespace wmd {

Request request_of(const char* argument, const Platform& sys) {
  // A string_view can't be built from null, so interactive mode is settled before any comparison.
  if (argument == nullptr) return Request::split;
  const std::string_view word(argument);
  if (word == "--help" || word == "-h" || (word == "/?" && sys.slash_help()))
    return Request::usage;
  if (word == "--version") return Request::version;
  return Request::split;
}

void print_usage(Platform& sys) {
  sys.console().write(sys.japanese_user() ? text::kUsageJapanese : text::kUsageEnglish);
}

void print_version(Console& con) {
  con.write("wmdsplit " WMDSPLIT_VERSION "\n");
  con.write(text::kLicence);
}

}  // namespace wmd
