#include "platform/platform.h"
#include "run/run.h"

int main(int argc, char** argv) {
  std::unique_ptr<wmd::Platform> sys = wmd::make_platform();
  int status = wmd::run(argc > 1 ? argv[1] : nullptr, *sys);
  sys->console().flush();
  return status;
}
