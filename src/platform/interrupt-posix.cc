#include "platform/interrupt.h"

#include <signal.h>
#include <string.h>
#include <unistd.h>

namespace wmd::interrupt {

namespace {

// The signals by which a user or the system asks a run to stop. SIGPIPE is
// left alone: a closed pipe on standard output keeps its default.
constexpr int kSignals[] = {SIGINT, SIGTERM, SIGHUP};

// Written only while the signals are held off, read only by the handler.
char g_name[4096];
volatile sig_atomic_t g_watching = 0;

bool g_installed = false;
int g_holds = 0;
sigset_t g_saved;

sigset_t stop_signals() {
  sigset_t set;
  sigemptyset(&set);
  for (int sig : kSignals) sigaddset(&set, sig);
  return set;
}

// Async-signal-safe only: remove the incomplete file, then end the process
// by the same signal, so that the parent sees how it ended.
void on_stop(int sig) {
  if (g_watching != 0) unlink(g_name);
  struct sigaction dfl;
  memset(&dfl, 0, sizeof dfl);
  dfl.sa_handler = SIG_DFL;
  sigemptyset(&dfl.sa_mask);
  sigaction(sig, &dfl, nullptr);
  // Pending until the handler returns and the signal is unblocked again.
  raise(sig);
}

void install() {
  g_installed = true;
  struct sigaction sa;
  memset(&sa, 0, sizeof sa);
  sa.sa_handler = on_stop;
  sa.sa_mask = stop_signals();  // one handler at a time
  sa.sa_flags = SA_RESTART;
  for (int sig : kSignals) {
    struct sigaction old;
    // A signal the parent made us ignore (nohup, a background job) stays so.
    if (sigaction(sig, nullptr, &old) != 0 || old.sa_handler == SIG_IGN) continue;
    sigaction(sig, &sa, nullptr);
  }
}

}  // namespace

Hold::Hold() {
  if (!g_installed) install();
  if (g_holds++ > 0) return;
  sigset_t set = stop_signals();
  sigprocmask(SIG_BLOCK, &set, &g_saved);
}

Hold::~Hold() {
  if (--g_holds > 0) return;
  sigprocmask(SIG_SETMASK, &g_saved, nullptr);
}

bool watch(const std::string& name) {
  if (name.size() >= sizeof g_name) return false;
  memcpy(g_name, name.c_str(), name.size() + 1);
  g_watching = 1;
  return true;
}

void forget() { g_watching = 0; }

}  // namespace wmd::interrupt
