// Messages on Windows: a message written whole to standard output or
// standard error, with CR LF line ends, as UTF-16 to a console; and the
// words of an error, in its own domain (the system's, for its own).
#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <windows.h>

#include <cstring>

#include "system_calls.h"

namespace os_system {

bool write_message(int stream, std::string_view text) {
  HANDLE h = GetStdHandle(stream == 1 ? STD_OUTPUT_HANDLE : STD_ERROR_HANDLE);
  if (h == nullptr || h == INVALID_HANDLE_VALUE) return false;
  // Text as Windows programs write it: CR LF line ends.
  std::string crlf;
  crlf.reserve(text.size() + text.size() / 16 + 1);
  for (char c : text) {
    if (c == '\n') crlf += '\r';
    crlf += c;
  }
  DWORD mode;
  if (GetConsoleMode(h, &mode)) {
    // A console shows UTF-16; the UTF-8 bytes would come out as the
    // console's code page reads them.
    const std::wstring wide = widen(crlf);
    DWORD written;
    return WriteConsoleW(h, wide.data(), static_cast<DWORD>(wide.size()), &written, nullptr) != 0;
  }
  const char* data = crlf.data();
  size_t size = crlf.size();
  while (size > 0) {
    DWORD written = 0;
    const DWORD chunk = size > (1u << 30) ? (1u << 30) : static_cast<DWORD>(size);
    if (!WriteFile(h, data, chunk, &written, nullptr) || written == 0) return false;
    data += written;
    size -= written;
  }
  return true;
}

}  // namespace os_system

using os_system::narrow;
using os_system::widen;

std::string os_error_text(const os_error& error) {
  if (error.domain == error_domain::own) return own_error_text(error.code);
  if (error.domain != error_domain::windows) return std::strerror(static_cast<int>(error.code));
  wchar_t text[512];
  DWORD n = FormatMessageW(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr,
                           static_cast<DWORD>(error.code), MAKELANGID(LANG_ENGLISH, SUBLANG_DEFAULT), text, 512,
                           nullptr);
  while (n > 0 && (text[n - 1] == L'\r' || text[n - 1] == L'\n' || text[n - 1] == L'.')) --n;
  return n > 0 ? narrow(std::wstring(text, n)) : "error " + std::to_string(error.code);
}
