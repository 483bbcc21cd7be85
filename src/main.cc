/*
 * Hands the platform's first argument, or null without one, to run, whose result becomes the exit
 * status.
 */
#include "platform/platform.h"
#include "run/run.h"

int main(int argc, char** argv) {
  std::unique_ptr<wmd::Platform> sys = wmd::make_platform();
  const std::optional<std::string> argument = sys->first_argument(argc, argv);
  int status = wmd::run(argument ? argument->c_str() : nullptr, *sys);
  sys->console().end_run();
  return status;
}
