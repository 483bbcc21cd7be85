// SHELL.COM: stands in for the command interpreter (COMSPEC) in the
// end-to-end runs, so that a run shows whether the tool asked for the
// screen to be cleared: it leaves CLS.RAN in the current directory.
#include "platform/int21-dos.h"

int main() {
  const int handle = wmd::dos::create("CLS.RAN");
  if (handle >= 0) wmd::dos::close(handle);
  return 0;
}
