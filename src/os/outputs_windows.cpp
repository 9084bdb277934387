// The output transaction's calls on Windows: the file an output replaces
// (a link followed to its final path; device names, folders and read-only
// files refused), the new file made and written, ReplaceFile with its
// attributes kept, the publish of a new name, the directory's lock as a
// named mutex, and the settling of leftovers. Paths are widened to their
// full \\?\ form; failures keep the system's own error number.
#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <windows.h>

#include <fcntl.h>
#include <io.h>

#include "system_calls.h"

namespace os_system {


os_error win_fault(fault kind) { return windows_error(GetLastError(), kind); }

HANDLE handle_of(int fd) { return reinterpret_cast<HANDLE>(_get_osfhandle(fd)); }

// Another program holding the file open (an emulator, a virus scanner)
// usually lets go soon: the transaction tries again for a short while.
bool held_by_another_program(DWORD error) {
  return error == ERROR_ACCESS_DENIED || error == ERROR_SHARING_VIOLATION || error == ERROR_LOCK_VIOLATION ||
         error == ERROR_UNABLE_TO_REMOVE_REPLACED || error == ERROR_UNABLE_TO_MOVE_REPLACEMENT;
}

bool bad_name(DWORD error) {
  return error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND || error == ERROR_INVALID_NAME ||
         error == ERROR_FILENAME_EXCED_RANGE;
}

os_error resolve(const std::string& path, std::string* resolved_target, bool* exists) {
  *exists = false;
  if (path.empty()) return windows_error(ERROR_PATH_NOT_FOUND, fault::refused);
  std::wstring target = full_path(path);
  // A device name (NUL, CON, COM1) is no place for a quest file.
  if (target.rfind(L"\\\\.\\", 0) == 0) return windows_error(ERROR_ACCESS_DENIED, fault::refused);
  // No file system takes a name over 255 characters.
  for (size_t at = 0, end; at < target.size(); at = end + 1) {
    end = target.find(L'\\', at);
    if (end == std::wstring::npos) end = target.size();
    if (end - at > 255) return windows_error(ERROR_FILENAME_EXCED_RANGE, fault::refused);
  }
  DWORD attributes = GetFileAttributesW(target.c_str());
  DWORD error = attributes == INVALID_FILE_ATTRIBUTES ? GetLastError() : 0;
  HANDLE h = INVALID_HANDLE_VALUE;
  if (attributes != INVALID_FILE_ATTRIBUTES && !(attributes & FILE_ATTRIBUTE_DIRECTORY)) {
    h = CreateFileW(target.c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                    FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (h == INVALID_HANDLE_VALUE) {
      error = GetLastError();
      if (error != ERROR_FILE_NOT_FOUND) return windows_error(error, fault::refused);
      attributes = INVALID_FILE_ATTRIBUTES;  // removed this moment by another program: a new name then
    }
  }
  if (h != INVALID_HANDLE_VALUE) {
    // The file the path leads to is the one replaced: through a link (a
    // reparse point, or under Wine a Unix link, which looks like a plain
    // file), its final path.
    std::wstring resolved(32768, L'\0');
    DWORD n = GetFinalPathNameByHandleW(h, resolved.data(), static_cast<DWORD>(resolved.size()), 0);
    const bool is_link = attributes & FILE_ATTRIBUTE_REPARSE_POINT;
    CloseHandle(h);
    // Wine gives no final path past MAX_PATH characters: a plain file
    // there is replaced under the path given.
    if (n == 0 || n >= resolved.size()) {
      if (is_link) return windows_error(ERROR_INVALID_NAME, fault::refused);
      resolved = target;
    } else {
      resolved.resize(n);
    }
    if (CompareStringOrdinal(resolved.c_str(), -1, target.c_str(), -1, TRUE) != CSTR_EQUAL) {
      target = resolved;
      attributes = GetFileAttributesW(target.c_str());
      if (attributes == INVALID_FILE_ATTRIBUTES) error = GetLastError();
    }
  }
  if (attributes != INVALID_FILE_ATTRIBUTES) {
    if (attributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_DEVICE)) {
      return windows_error(ERROR_ACCESS_DENIED, fault::refused);
    }
    *exists = true;
  } else if (error != ERROR_FILE_NOT_FOUND) {
    return windows_error(error, fault::refused);
  }
  *resolved_target = narrow(target);
  return {};
}

// Open with no sharing of writes: a later run takes it for a leftover
// only when it can open it alone.
os_error create_exclusive(const std::string& path, int* handle) {
  const std::wstring temp = widen(path);
  HANDLE h = CreateFileW(temp.c_str(), GENERIC_READ | GENERIC_WRITE | DELETE, FILE_SHARE_READ | FILE_SHARE_DELETE,
                         nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (h == INVALID_HANDLE_VALUE) {
    const DWORD error = GetLastError();
    if (error == ERROR_FILE_EXISTS || error == ERROR_ALREADY_EXISTS) return windows_error(error, fault::exists);
    const bool full = error == ERROR_DISK_FULL || error == ERROR_HANDLE_DISK_FULL;
    return windows_error(error, full ? fault::failed : fault::refused);
  }
  *handle = _open_osfhandle(reinterpret_cast<intptr_t>(h), _O_RDWR | _O_BINARY);
  if (*handle < 0) {
    CloseHandle(h);
    DeleteFileW(temp.c_str());
    return windows_error(ERROR_TOO_MANY_OPEN_FILES, fault::failed);
  }
  return {};
}

os_error write_at(int fd, int64_t offset, const void* data, size_t size) {
  LARGE_INTEGER at;
  at.QuadPart = offset;
  HANDLE h = handle_of(fd);
  if (!SetFilePointerEx(h, at, nullptr, FILE_BEGIN)) return win_fault(fault::failed);
  auto* bytes = static_cast<const char*>(data);
  while (size > 0) {
    const DWORD chunk = size > (1u << 30) ? (1u << 30) : static_cast<DWORD>(size);
    DWORD written = 0;
    if (!WriteFile(h, bytes, chunk, &written, nullptr)) return win_fault(fault::failed);
    if (written == 0) return windows_error(ERROR_WRITE_FAULT, fault::failed);
    bytes += written;
    size -= written;
  }
  return {};
}

// ReplaceFile gives the new file the old one's attributes and access
// rights; a new name gets what the directory gives.
os_error copy_attributes(int, const std::string& target, bool* exists) {
  *exists = GetFileAttributesW(widen(target).c_str()) != INVALID_FILE_ATTRIBUTES;
  return {};
}

// (ReFS can clone blocks too, but not the file systems players keep their
// games on: the copy is a block copy.)
bool clone(int, int) { return false; }

// Windows writes a file's cache back by itself.
void write_behind(int, int64_t, int64_t) {}

os_error flush(int fd) {
  if (!FlushFileBuffers(handle_of(fd))) return win_fault(fault::failed);
  return {};
}

os_error close_file(int fd) {
  if (_close(fd) != 0) return windows_error(ERROR_WRITE_FAULT, fault::failed);
  return {};
}

// A directory's lock is a named mutex of its volume and file index, which
// the system lets go when a process ends, however it ends. (NTFS and FAT
// keep a rename without a flush of the directory.)
constexpr int kDirectorySlots = 4;
HANDLE g_directory_locks[kDirectorySlots];

os_error open_directory(const std::string& dir, int* handle) {
  *handle = -1;
  for (int i = 0; i < kDirectorySlots && *handle < 0; ++i) {
    if (g_directory_locks[i] == nullptr) *handle = i;
  }
  if (*handle < 0) return windows_error(ERROR_TOO_MANY_OPEN_FILES, fault::failed);
  const file_id id = identity(dir);
  if (id.valid) {
    const std::wstring name = L"Local\\zelvik-" + std::to_wstring(id.device) + L"-" + std::to_wstring(id.inode);
    g_directory_locks[*handle] = CreateMutexW(nullptr, FALSE, name.c_str());
  }
  return {};
}

os_error lock_directory(int handle) {
  HANDLE m = g_directory_locks[handle];
  const DWORD got = m == nullptr ? WAIT_FAILED : WaitForSingleObject(m, 0);
  if (got == WAIT_TIMEOUT) return windows_error(ERROR_LOCK_VIOLATION, fault::held);
  if (got == WAIT_FAILED) return win_fault(fault::unsupported);
  return {};  // (abandoned by a run that ended: ours now)
}

// The lock's name is of this logon session alone: only this user's runs
// share it.
bool lock_held_by_another_user(int) { return false; }

os_error flush_directory(int) { return {}; }

void close_directory(int handle) {
  if (HANDLE m = g_directory_locks[handle]; m != nullptr) {
    ReleaseMutex(m);
    CloseHandle(m);
  }
  g_directory_locks[handle] = nullptr;
}

// The names in `dir` that ReplaceFile's own temporary files have (Wine
// makes one for each attempt and leaves it when the attempt fails).
std::vector<std::wstring> replace_leftovers(const std::wstring& dir) {
  std::vector<std::wstring> names;
  WIN32_FIND_DATAW found;
  HANDLE f = FindFirstFileW((dir + L"rf*.tmp").c_str(), &found);
  if (f == INVALID_HANDLE_VALUE) return names;
  do {
    names.emplace_back(found.cFileName);
  } while (FindNextFileW(f, &found));
  FindClose(f);
  return names;
}

// The failure of a rename onto the target, as the transaction treats it.
fault rename_fault(DWORD error, const std::wstring& temp) {
  // A name that another program is making or removing this moment (Wine
  // says "not found" while it goes): tried again, as a held file is.
  if (error == ERROR_FILE_NOT_FOUND && GetFileAttributesW(temp.c_str()) != INVALID_FILE_ATTRIBUTES) return fault::held;
  if (held_by_another_program(error)) return fault::held;
  return bad_name(error) ? fault::refused : fault::failed;
}

// ReplaceFile, the attributes a player sets (hidden, system) kept with
// the name whether or not it carries them (Wine's does not), and any
// temporary file of its own that a failed attempt left removed.
os_error replace_file(const std::wstring& from, const std::wstring& to, const wchar_t* aside) {
  constexpr DWORD kKept = FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM;
  const DWORD before = GetFileAttributesW(to.c_str());
  const DWORD kept = before == INVALID_FILE_ATTRIBUTES ? 0 : before & kKept;
  const std::wstring dir = to.substr(0, to.find_last_of(L'\\') + 1);
  const std::vector<std::wstring> earlier = replace_leftovers(dir);
  if (!ReplaceFileW(to.c_str(), from.c_str(), aside, REPLACEFILE_IGNORE_MERGE_ERRORS, nullptr, nullptr)) {
    const DWORD error = GetLastError();
    for (const std::wstring& name : replace_leftovers(dir)) {
      bool seen = false;
      for (const std::wstring& e : earlier) seen = seen || e == name;
      WIN32_FILE_ATTRIBUTE_DATA data;
      const std::wstring path = dir + name;
      if (!seen && GetFileAttributesExW(path.c_str(), GetFileExInfoStandard, &data) && data.nFileSizeHigh == 0 &&
          data.nFileSizeLow == 0) {
        DeleteFileW(path.c_str());
      }
    }
    return windows_error(error, rename_fault(error, from));
  }
  const DWORD now = GetFileAttributesW(to.c_str());
  if (kept != 0 && now != INVALID_FILE_ATTRIBUTES && (now & kept) != kept &&
      !SetFileAttributesW(to.c_str(), now | kept)) {
    return win_fault(fault::failed);
  }
  return {};
}

// Gives the finished file a name that nothing holds: a second link made
// under it (which fails when anything stands there, even a link that points
// nowhere, as Wine shows a Unix one, which no other call sees), then the
// temporary name removed. Where the file system has no links (FAT), a move
// that reaches the disk before it returns. A name that cannot be made (over
// 255 bytes where names are stored as UTF-8, under Wine) is refused.
os_error publish_new(const std::string& from, const std::string& to) {
  const std::wstring temp = widen(from), target = widen(to);
  if (CreateHardLinkW(target.c_str(), temp.c_str(), nullptr)) {
    if (DeleteFileW(temp.c_str())) return {};
    const os_error e = win_fault(fault::failed);
    DeleteFileW(target.c_str());  // two names for one file: take back the new one
    return e;
  }
  const DWORD error = GetLastError();
  if (error == ERROR_ALREADY_EXISTS || error == ERROR_FILE_EXISTS) {
    if (GetFileAttributesW(target.c_str()) == INVALID_FILE_ATTRIBUTES) {
      return windows_error(ERROR_CANT_RESOLVE_FILENAME, fault::refused);  // a link to nowhere
    }
    return windows_error(error, fault::exists);
  }
  if (bad_name(error)) return windows_error(error, fault::refused);
  if (MoveFileExW(temp.c_str(), target.c_str(), MOVEFILE_WRITE_THROUGH)) return {};
  const DWORD moved = GetLastError();
  return windows_error(moved, moved == ERROR_ALREADY_EXISTS || moved == ERROR_FILE_EXISTS ? fault::exists
                                                                                         : rename_fault(moved, temp));
}

// Over an existing file, ReplaceFile; onto a new name, the publish of a
// new name, and when a file is made there meanwhile, an attempt again
// (which replaces it).
os_error replace(const std::string& from, const std::string& to) {
  const std::wstring temp = widen(from), target = widen(to);
  if (GetFileAttributesW(target.c_str()) != INVALID_FILE_ATTRIBUTES) return replace_file(temp, target, nullptr);
  os_error e = publish_new(from, to);
  if (e.kind == fault::exists) e.kind = fault::held;
  return e;
}

// When ReplaceFile has moved the file it replaces to the backup name and
// then cannot move the new one in (ERROR_UNABLE_TO_MOVE_REPLACEMENT_2, as
// under Wine when another name differs from the output's only in letter
// case), the earlier file is put back, never over anything that stands
// there; where it cannot be, the failure says that it is aside.
os_error replace_keeping_old(const std::string& from, const std::string& to, const std::string& aside) {
  const std::wstring kept = widen(aside), target = widen(to);
  os_error e = replace_file(widen(from), target, kept.c_str());
  if (e.code == ERROR_UNABLE_TO_MOVE_REPLACEMENT_2 &&
      !MoveFileExW(kept.c_str(), target.c_str(), MOVEFILE_WRITE_THROUGH)) {
    e.kind = fault::moved_aside;
  }
  return e;
}

// An open of a file's own entry (a link itself, never what it leads to),
// as a descriptor; -1 with the system's error.
int open_entry(const std::wstring& path, DWORD access, DWORD share, BY_HANDLE_FILE_INFORMATION* info) {
  HANDLE h = CreateFileW(path.c_str(), access, share, nullptr, OPEN_EXISTING,
                         FILE_FLAG_OPEN_REPARSE_POINT | FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  if (h == INVALID_HANDLE_VALUE) return -1;
  if (!GetFileInformationByHandle(h, info) ||
      (info->dwFileAttributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT | FILE_ATTRIBUTE_DEVICE)) ||
      GetFileType(h) != FILE_TYPE_DISK) {
    CloseHandle(h);
    SetLastError(ERROR_ACCESS_DENIED);
    return -1;
  }
  const int fd = _open_osfhandle(reinterpret_cast<intptr_t>(h), _O_RDONLY | _O_BINARY);
  if (fd < 0) {
    CloseHandle(h);
    SetLastError(ERROR_TOO_MANY_OPEN_FILES);
  }
  return fd;
}

// Held open as a new file is: others may read it, and it may be renamed
// and removed, but no one may open it alone.
int hold_kept(const std::string& aside) {
  BY_HANDLE_FILE_INFORMATION info;
  return open_entry(widen(aside), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_DELETE, &info);
}

// Opened alone, so that it fails while any program has the file open; it
// may still be renamed and removed through other opens. (Owners are not
// looked at: a user's own folder is not shared with another's runs.)
os_error take_kept(const std::string& path, int* handle) {
  BY_HANDLE_FILE_INFORMATION info;
  *handle = open_entry(widen(path), GENERIC_READ, FILE_SHARE_DELETE, &info);
  if (*handle >= 0) return {};
  const DWORD error = GetLastError();
  return windows_error(error, error == ERROR_SHARING_VIOLATION ? fault::held : fault::refused);
}

bool same_entry(const std::string& a, const std::string& b) {
  BY_HANDLE_FILE_INFORMATION ia, ib;
  constexpr DWORD kShareAll = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;
  const int fa = open_entry(widen(a), 0, kShareAll, &ia);
  const int fb = fa < 0 ? -1 : open_entry(widen(b), 0, kShareAll, &ib);
  const bool same = fb >= 0 && ia.dwVolumeSerialNumber == ib.dwVolumeSerialNumber &&
                    ia.nFileIndexHigh == ib.nFileIndexHigh && ia.nFileIndexLow == ib.nFileIndexLow &&
                    ia.nNumberOfLinks >= 2;
  if (fa >= 0) _close(fa);
  if (fb >= 0) _close(fb);
  return same;
}

os_error move_back(const char* aside, const char* to) {
  if (!MoveFileExW(widen(aside).c_str(), widen(to).c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
    return win_fault(fault::failed);
  }
  return {};
}

os_error remove_file(const char* path) {
  if (!DeleteFileW(widen(path).c_str())) return win_fault(fault::failed);
  return {};
}

uint64_t random_bits() {
  static uint64_t counter = 0;
  LARGE_INTEGER now;
  QueryPerformanceCounter(&now);
  uint64_t x = static_cast<uint64_t>(now.QuadPart) ^ (static_cast<uint64_t>(GetCurrentProcessId()) << 40) ^
               (++counter * 0x9E3779B97F4A7C15u);
  x ^= x >> 33;
  x *= 0xff51afd7ed558ccdu;
  x ^= x >> 33;
  return x;
}

std::vector<std::string> list_directory(const std::string& dir) {
  std::vector<std::string> names;
  WIN32_FIND_DATAW found;
  HANDLE f = FindFirstFileW((full_path(dir) + L"\\*").c_str(), &found);
  if (f == INVALID_HANDLE_VALUE) return names;
  do {
    names.push_back(narrow(found.cFileName));
  } while (FindNextFileW(f, &found));
  FindClose(f);
  return names;
}

// A leftover is removed only when it has not been written for a minute (a
// build closes its file a moment before it publishes it) and no program
// has it open (it is opened with no sharing at all). Its age is read
// first, without opening it, so that a running build never meets the
// exclusive open.
bool remove_if_unused(const std::string& path) {
  const std::wstring wide = widen(path);
  WIN32_FILE_ATTRIBUTE_DATA data;
  if (!GetFileAttributesExW(wide.c_str(), GetFileExInfoStandard, &data) ||
      (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)) {
    return false;
  }
  FILETIME now_time;
  GetSystemTimeAsFileTime(&now_time);
  const uint64_t written =
      (static_cast<uint64_t>(data.ftLastWriteTime.dwHighDateTime) << 32) | data.ftLastWriteTime.dwLowDateTime;
  const uint64_t now = (static_cast<uint64_t>(now_time.dwHighDateTime) << 32) | now_time.dwLowDateTime;
  constexpr uint64_t kMinute = 60ull * 10000000ull;  // in 100 ns
  if (now < written + kMinute) return false;
  HANDLE h = CreateFileW(wide.c_str(), DELETE, 0, nullptr, OPEN_EXISTING, FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
  if (h == INVALID_HANDLE_VALUE) return false;
  FILE_DISPOSITION_INFO gone = {TRUE};
  const bool removed = SetFileInformationByHandle(h, FileDispositionInfo, &gone, sizeof gone) != 0;
  CloseHandle(h);
  return removed;
}

void sleep_ms(unsigned ms) { Sleep(ms); }

}  // namespace os_system
