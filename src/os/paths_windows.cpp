// Names and directories on Windows: UTF-8 and UTF-16, a path's full
// \\?\ form, its directory and last part (either slash, and a drive), and
// names compared as Windows stores them.
#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <windows.h>

#include <string>

#include "platform.h"
#include "system_calls.h"

namespace os_system {

std::wstring widen(std::string_view s) {
  if (s.empty()) return {};
  const int n = MultiByteToWideChar(CP_UTF8, 0, s.data(), static_cast<int>(s.size()), nullptr, 0);
  std::wstring w(static_cast<size_t>(n), L'\0');
  MultiByteToWideChar(CP_UTF8, 0, s.data(), static_cast<int>(s.size()), w.data(), n);
  return w;
}

std::string narrow(std::wstring_view w) {
  if (w.empty()) return {};
  const int n = WideCharToMultiByte(CP_UTF8, 0, w.data(), static_cast<int>(w.size()), nullptr, 0, nullptr, nullptr);
  std::string s(static_cast<size_t>(n), '\0');
  WideCharToMultiByte(CP_UTF8, 0, w.data(), static_cast<int>(w.size()), s.data(), n, nullptr, nullptr);
  return s;
}

// The full path of `path`, in the \\?\ form that lifts the 260-character
// limit. Device paths (\\.\NUL) are left as the system gives them.
std::wstring full_path(const std::string& path) {
  const std::wstring w = widen(path);
  if (w.rfind(L"\\\\?\\", 0) == 0) return w;
  DWORD n = GetFullPathNameW(w.c_str(), 0, nullptr, nullptr);
  if (n == 0) return w;
  std::wstring full(n, L'\0');
  n = GetFullPathNameW(w.c_str(), n, full.data(), nullptr);
  full.resize(n);
  if (full.rfind(L"\\\\.\\", 0) == 0 || full.rfind(L"\\\\?\\", 0) == 0) return full;
  if (full.rfind(L"\\\\", 0) == 0) return L"\\\\?\\UNC\\" + full.substr(2);
  return L"\\\\?\\" + full;
}

}  // namespace os_system

using os_system::widen;

static size_t last_separator(const std::string& path) { return path.find_last_of("/\\"); }

std::string os_directory_of(const std::string& path) {
  const size_t sep = last_separator(path);
  const bool drive = path.size() >= 2 && path[1] == ':';
  if (sep == std::string::npos) return drive ? path.substr(0, 2) : ".";
  if (sep == 0 || (drive && sep == 2)) return path.substr(0, sep + 1);
  return path.substr(0, sep);
}

std::string os_base_name(const std::string& path) {
  size_t sep = last_separator(path);
  if (sep == std::string::npos && path.size() >= 2 && path[1] == ':') sep = 1;
  return sep == std::string::npos ? path : path.substr(sep + 1);
}

// As Windows stores a name: without the dots and blanks that end it, and
// with letter case not counting.
bool os_same_name(const std::string& a, const std::string& b) {
  auto stored = [](const std::string& s) {
    std::wstring w = widen(s);
    while (!w.empty() && (w.back() == L'.' || w.back() == L' ')) w.pop_back();
    return w;
  };
  const std::wstring wa = stored(a), wb = stored(b);
  return CompareStringOrdinal(wa.c_str(), static_cast<int>(wa.size()), wb.c_str(), static_cast<int>(wb.size()),
                              TRUE) == CSTR_EQUAL;
}
