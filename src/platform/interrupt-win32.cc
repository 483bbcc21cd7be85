#include "platform/interrupt.h"

#define WIN32_LEAN_AND_MEAN
#include <windows.h>

#include <cwchar>

namespace wmd::interrupt {

namespace {

// The longest name the wide file functions take.
wchar_t g_name[32768];
bool g_watching = false;
// Held by the run while it creates, closes or removes a file, and by the
// handler, which runs on a thread of its own.
CRITICAL_SECTION g_lock;
bool g_installed = false;

// Ctrl-C, Ctrl-Break and the console window being closed: the incomplete
// file goes, then the process ends with 255. The output is opened with
// FILE_SHARE_DELETE, so it can be deleted while the run still has it open;
// it disappears when the process ends. With no file open, the system's own
// handler ends the process as it always did.
BOOL WINAPI on_control(DWORD event) {
  if (event != CTRL_C_EVENT && event != CTRL_BREAK_EVENT && event != CTRL_CLOSE_EVENT)
    return FALSE;
  EnterCriticalSection(&g_lock);
  if (!g_watching) {
    LeaveCriticalSection(&g_lock);
    return FALSE;
  }
  DeleteFileW(g_name);
  ExitProcess(255);
}

void install() {
  g_installed = true;
  InitializeCriticalSection(&g_lock);
  SetConsoleCtrlHandler(on_control, TRUE);
}

}  // namespace

Hold::Hold() {
  if (!g_installed) install();
  EnterCriticalSection(&g_lock);
}

Hold::~Hold() { LeaveCriticalSection(&g_lock); }

bool watch(const std::wstring& name) {
  if (name.size() >= sizeof g_name / sizeof g_name[0]) return false;
  wmemcpy(g_name, name.c_str(), name.size() + 1);
  g_watching = true;
  return true;
}

void forget() { g_watching = false; }

}  // namespace wmd::interrupt
