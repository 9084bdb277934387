// Start-up and interruptions on Windows: the standard descriptors given a
// file, the arguments read as UTF-16 and given as UTF-8, Ctrl-C,
// Ctrl-Break and a closed console window made to remove the temporary
// files first, and running out of memory said and ended cleanly; and the
// holding of interruptions while the transaction changes what they would
// clean up.
#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <windows.h>

#include <fcntl.h>
#include <io.h>
#include <shellapi.h>

#include <new>

#include "cleanup.h"
#include "platform.h"
#include "primitives.h"
#include "system_calls.h"

namespace os_system {

namespace {

// --- Interruptions -------------------------------------------------------
//
// Ctrl-C, Ctrl-Break and a closed console window run the handler on a
// thread of its own. It takes the lock that the main thread holds while it
// changes the cleanup entries or publishes, so it waits for a point where
// the entries say what is there; once a commit has put its outputs in
// place the main thread keeps the lock, and the handler never runs.

struct interrupt_lock {
  CRITICAL_SECTION section;
  interrupt_lock() { InitializeCriticalSection(&section); }
};
interrupt_lock g_interrupt_lock;

}  // namespace

void hold_interrupts() { EnterCriticalSection(&g_interrupt_lock.section); }
void release_interrupts() { LeaveCriticalSection(&g_interrupt_lock.section); }

namespace {

// The process then ends with a status that "if errorlevel 1" catches, the
// same on every Windows (the system's own handler would give 0xC000013A,
// which %ERRORLEVEL% shows as a negative number, and Wine gives 0): 130,
// as a POSIX shell shows an interrupted program.
constexpr UINT kInterruptedStatus = 130;

BOOL WINAPI on_console_event(DWORD) {
  EnterCriticalSection(&g_interrupt_lock.section);
  cleanup_run(os_system_primitives());
  ExitProcess(kInterruptedStatus);
  return TRUE;
}

const char* g_out_of_memory_message = "";
int g_out_of_memory_status = 1;

void on_out_of_memory() {
  EnterCriticalSection(&g_interrupt_lock.section);
  cleanup_run(os_system_primitives());
  write_message(2, g_out_of_memory_message);
  ExitProcess(static_cast<UINT>(g_out_of_memory_status));
}

}  // namespace

}  // namespace os_system

using namespace os_system;

std::vector<std::string> os_start(int, char**, const char* out_of_memory_message, int out_of_memory_status) {
  g_out_of_memory_message = out_of_memory_message;
  g_out_of_memory_status = out_of_memory_status;
  std::set_new_handler(on_out_of_memory);
  // A descriptor 0 to 2 without a file would be taken by the next file
  // opened.
  for (int fd = 0; fd <= 2; ++fd) {
    const intptr_t h = _get_osfhandle(fd);  // -2: a stream with no handle
    if (h != -1 && h != -2) continue;
    int null_fd = _wopen(L"NUL", _O_RDWR | _O_BINARY | _O_NOINHERIT);
    if (null_fd >= 0 && null_fd != fd) {
      _dup2(null_fd, fd);
      _close(null_fd);
    }
  }
  SetConsoleCtrlHandler(on_console_event, TRUE);
  std::vector<std::string> args;
  int count = 0;
  wchar_t** wide = CommandLineToArgvW(GetCommandLineW(), &count);
  for (int i = 0; wide != nullptr && i < count; ++i) args.push_back(narrow(wide[i]));
  if (wide != nullptr) LocalFree(wide);
  return args;
}
