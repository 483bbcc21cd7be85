/*
 * Runs wmdpack on the platform's own arguments and returns its status as the exit code.
 */
#include "pack/pack_run.h"

int main(int argc, char** argv) {
  std::unique_ptr<wmd::Platform> sys = wmd::make_platform();
  return wmd::pack::run(sys->arguments(argc, argv), *sys);
}
