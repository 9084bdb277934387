// hold_file: a test helper of the Windows build that holds a file open as
// an emulator or a virus scanner does for a moment: read access, sharing
// reads and writes but not deletion, so that no other program can rename
// or replace the file meanwhile. It makes MARKER once it holds PATH (so
// that a test knows when the hold has begun), keeps PATH open for MS
// milliseconds, then closes it and ends with 0; 2 for a wrong command
// line, 3 when PATH cannot be opened, 4 when MARKER cannot be made (each
// said on standard error).
//   hold_file PATH MARKER MS
#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <windows.h>

#include <shellapi.h>

#include <cstdio>
#include <cwchar>

int main() {
  int argc = 0;
  wchar_t** argv = CommandLineToArgvW(GetCommandLineW(), &argc);
  wchar_t* end = nullptr;
  const unsigned long ms = argc == 4 ? std::wcstoul(argv[3], &end, 10) : 0;
  if (argc != 4 || end == argv[3] || *end != L'\0') {
    std::fputs("usage: hold_file PATH MARKER MS\n", stderr);
    return 2;
  }
  HANDLE held = CreateFileW(argv[1], GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                            FILE_ATTRIBUTE_NORMAL, nullptr);
  if (held == INVALID_HANDLE_VALUE) {
    std::fprintf(stderr, "hold_file: cannot open %ls: error %lu\n", argv[1], GetLastError());
    return 3;
  }
  HANDLE marker =
      CreateFileW(argv[2], GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (marker == INVALID_HANDLE_VALUE) {
    std::fprintf(stderr, "hold_file: cannot make %ls: error %lu\n", argv[2], GetLastError());
    CloseHandle(held);
    return 4;
  }
  CloseHandle(marker);
  Sleep(static_cast<DWORD>(ms));
  CloseHandle(held);
  return 0;
}
