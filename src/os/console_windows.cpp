// The hint of console.h, for a zelvik.exe started by a double click.
#include "console.h"

#include <windows.h>

#include <cstdlib>

namespace {

// GetConsoleMode fails for a file or a pipe, which tells a redirected handle from a console.
bool is_console(DWORD which) {
  HANDLE h = GetStdHandle(which);
  DWORD mode = 0;
  return h != nullptr && h != INVALID_HANDLE_VALUE && GetConsoleMode(h, &mode) != 0;
}

void show_hint_and_wait() {
  HANDLE out = GetStdHandle(STD_OUTPUT_HANDLE);
  HANDLE in = GetStdHandle(STD_INPUT_HANDLE);
  const char* text = console_hint_text();
  DWORD written = 0;
  // Plain ASCII: right in every code page.
  WriteConsoleA(out, text, static_cast<DWORD>(lstrlenA(text)), &written, nullptr);
  // Drops keys pressed during the run, which would end the wait at once.
  FlushConsoleInputBuffer(in);
  for (;;) {
    INPUT_RECORD record;
    DWORD read = 0;
    // A failed read ends the wait instead of looping forever.
    if (ReadConsoleInputW(in, &record, 1, &read) == 0 || read == 0) return;
    if (record.EventType == KEY_EVENT && record.Event.KeyEvent.bKeyDown) return;
  }
}

}  // namespace

void os_console_hint_at_exit() {
  DWORD processes[2];
  // The count returned can exceed the array's size, so two entries are enough to tell one process
  // from several.
  const DWORD count = GetConsoleProcessList(processes, 2);
  if (console_hint_wanted(count, is_console(STD_INPUT_HANDLE), is_console(STD_OUTPUT_HANDLE))) {
    std::atexit(show_hint_and_wait);
  }
}
