// Input files, identity and devices on Windows: an input opened with the
// wide API as a C runtime descriptor in binary mode (a folder called a
// folder), which file a path names (volume and file index), and a device
// (NUL, CON) written where it stands.
#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <windows.h>

#include <fcntl.h>
#include <io.h>

#include <climits>
#include <cstdlib>

#include "system_calls.h"

namespace os_system {

os_error open_input(const std::string& path, bool regular_only, int* handle) {
  const std::wstring full = full_path(path);
  HANDLE h = CreateFileW(full.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                         OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (h == INVALID_HANDLE_VALUE) {
    const DWORD error = GetLastError();
    // A folder cannot be opened as a file: Windows says "Access is denied".
    const DWORD attributes = GetFileAttributesW(full.c_str());
    const bool folder = attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY);
    return folder ? own_error(kIsAFolder, fault::refused) : windows_error(error, fault::refused);
  }
  os_error e;
  BY_HANDLE_FILE_INFORMATION info;
  const DWORD type = GetFileType(h);
  if (type == FILE_TYPE_DISK && GetFileInformationByHandle(h, &info) &&
      (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)) {
    e = own_error(kIsAFolder, fault::refused);
  } else if (regular_only && type != FILE_TYPE_DISK) {
    e = windows_error(ERROR_INVALID_FUNCTION, fault::refused);
  } else if (regular_only) {
    char first;
    DWORD got;
    LARGE_INTEGER start{};
    if (!ReadFile(h, &first, 1, &got, nullptr) || !SetFilePointerEx(h, start, nullptr, FILE_BEGIN)) {
      e = windows_error(GetLastError(), fault::failed);
    }
  }
  if (!e.ok()) {
    CloseHandle(h);
    return e;
  }
  const int fd = _open_osfhandle(reinterpret_cast<intptr_t>(h), _O_RDONLY | _O_BINARY);
  if (fd < 0) {
    CloseHandle(h);
    return windows_error(ERROR_TOO_MANY_OPEN_FILES, fault::failed);
  }
  *handle = fd;
  return {};
}

os_error read_input(int fd, void* data, size_t size, size_t* got) {
  const unsigned chunk = size > INT_MAX ? INT_MAX : static_cast<unsigned>(size);
  const int n = _read(fd, data, chunk);
  if (n < 0) return windows_error(_doserrno != 0 ? static_cast<DWORD>(_doserrno) : GetLastError(), fault::failed);
  *got = static_cast<size_t>(n);
  return {};
}



file_id identity(const std::string& path) {
  HANDLE h = CreateFileW(full_path(path).c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                         OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  if (h == INVALID_HANDLE_VALUE) return {};
  BY_HANDLE_FILE_INFORMATION info;
  file_id id;
  if (GetFileInformationByHandle(h, &info)) {
    id = {true, info.dwVolumeSerialNumber,
          (static_cast<uint64_t>(info.nFileIndexHigh) << 32) | info.nFileIndexLow};
  }
  CloseHandle(h);
  return id;
}

bool exists(const std::string& path) {
  return GetFileAttributesW(full_path(path).c_str()) != INVALID_FILE_ATTRIBUTES;
}

// A device name (NUL, CON, COM1) has a full path in the device space.
bool is_character_device(const std::string& path) {
  return !path.empty() && full_path(path).rfind(L"\\\\.\\", 0) == 0;
}

os_error write_device(const std::string& path, std::string_view text) {
  HANDLE h = CreateFileW(full_path(path).c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                         OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (h == INVALID_HANDLE_VALUE) return windows_error(GetLastError(), fault::refused);
  const char* data = text.data();
  size_t size = text.size();
  while (size > 0) {
    DWORD written = 0;
    const DWORD chunk = size > (1u << 30) ? (1u << 30) : static_cast<DWORD>(size);
    if (!WriteFile(h, data, chunk, &written, nullptr) || written == 0) {
      const os_error e = windows_error(written == 0 ? ERROR_WRITE_FAULT : GetLastError(), fault::failed);
      CloseHandle(h);
      return e;
    }
    data += written;
    size -= written;
  }
  CloseHandle(h);
  return {};
}

}  // namespace os_system
