// The platform layer on Windows. Paths arrive as UTF-8 and are widened
// here, to their full \\?\ form, so that any name and any length works
// whatever the ANSI code page; files are C runtime descriptors in binary
// mode over handles opened with the wide API.
#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <windows.h>

#include <fcntl.h>
#include <io.h>
#include <shellapi.h>

#include <cerrno>
#include <climits>
#include <cstring>
#include <new>

#include "platform.h"

namespace {

// --- UTF-8 and UTF-16 --------------------------------------------------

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

int errno_of(DWORD error) {
  switch (error) {
    case ERROR_FILE_NOT_FOUND: case ERROR_PATH_NOT_FOUND: case ERROR_INVALID_NAME: case ERROR_BAD_NETPATH:
      return ENOENT;
    case ERROR_ACCESS_DENIED: case ERROR_SHARING_VIOLATION: case ERROR_LOCK_VIOLATION:
      return EACCES;
    case ERROR_FILE_EXISTS: case ERROR_ALREADY_EXISTS:
      return EEXIST;
    case ERROR_FILENAME_EXCED_RANGE:
      return ENAMETOOLONG;
    case ERROR_DISK_FULL: case ERROR_HANDLE_DISK_FULL:
      return ENOSPC;
    case ERROR_WRITE_PROTECT:
      return EROFS;
    default:
      return EIO;
  }
}

// --- Interruption cleanup ----------------------------------------------
//
// The temporary files that exist, as full wide paths written before each
// file is created. Ctrl-C, Ctrl-Break and a closed console window run the
// handler on a thread of its own; the files are created with
// FILE_SHARE_DELETE, so it can remove them while they are open.

constexpr int kCleanupSlots = 4;
constexpr size_t kCleanupPathSize = 32768;

// An entry may instead hold a file to move back to where it stood: the old
// file that a publish which can still be undone has kept aside.
struct cleanup_entry {
  volatile LONG active;
  wchar_t path[kCleanupPathSize];
  wchar_t restore[kCleanupPathSize];  // where `path` goes back to; empty to remove it
};
cleanup_entry g_cleanup[kCleanupSlots];

void remove_temporary_files() {
  for (cleanup_entry& e : g_cleanup) {
    if (!e.active) continue;
    if (e.restore[0] != L'\0') {
      MoveFileExW(e.path, e.restore, MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH);
    } else {
      DeleteFileW(e.path);
    }
  }
}

// Ctrl-C, Ctrl-Break, a closed console: the temporary files go, and the
// process ends with a status that "if errorlevel 1" catches, the same on
// every Windows (the system's own handler would give 0xC000013A, which
// %ERRORLEVEL% shows as a negative number, and Wine gives 0): 130, as a
// POSIX shell shows an interrupted program.
constexpr UINT kInterruptedStatus = 130;

BOOL WINAPI on_console_event(DWORD) {
  remove_temporary_files();
  ExitProcess(kInterruptedStatus);
  return TRUE;
}

int cleanup_take(const std::wstring& path, const std::wstring& restore = L"") {
  if (path.size() >= kCleanupPathSize || restore.size() >= kCleanupPathSize) return -1;
  for (int i = 0; i < kCleanupSlots; ++i) {
    if (g_cleanup[i].active) continue;
    std::memcpy(g_cleanup[i].path, path.c_str(), (path.size() + 1) * sizeof(wchar_t));
    std::memcpy(g_cleanup[i].restore, restore.c_str(), (restore.size() + 1) * sizeof(wchar_t));
    InterlockedExchange(&g_cleanup[i].active, 1);
    return i;
  }
  return -1;
}

void cleanup_release(int slot) {
  if (slot >= 0) InterlockedExchange(&g_cleanup[slot].active, 0);
}

const char* g_out_of_memory_message = "";
int g_out_of_memory_status = 1;

void on_out_of_memory() {
  remove_temporary_files();
  os_write_message(2, g_out_of_memory_message);
  ExitProcess(static_cast<UINT>(g_out_of_memory_status));
}

HANDLE handle_of(int fd) { return reinterpret_cast<HANDLE>(_get_osfhandle(fd)); }

}  // namespace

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

bool os_write_message(int stream, std::string_view text) {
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

// --- Input files -------------------------------------------------------

int os_open_input(const std::string& path, bool regular_only) {
  HANDLE h = CreateFileW(full_path(path).c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                         nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (h == INVALID_HANDLE_VALUE) {
    errno = errno_of(GetLastError());
    return -1;
  }
  int error = 0;
  BY_HANDLE_FILE_INFORMATION info;
  const DWORD type = GetFileType(h);
  if (type == FILE_TYPE_DISK && GetFileInformationByHandle(h, &info) &&
      (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)) {
    error = EISDIR;
  } else if (regular_only && type != FILE_TYPE_DISK) {
    error = EINVAL;
  } else if (regular_only) {
    char first;
    DWORD got;
    LARGE_INTEGER start{};
    if (!ReadFile(h, &first, 1, &got, nullptr) || !SetFilePointerEx(h, start, nullptr, FILE_BEGIN)) error = EIO;
  }
  if (error != 0) {
    CloseHandle(h);
    errno = error;
    return -1;
  }
  int fd = _open_osfhandle(reinterpret_cast<intptr_t>(h), _O_RDONLY | _O_BINARY);
  if (fd < 0) CloseHandle(h);
  return fd;
}

int64_t os_read(int fd, void* data, size_t size) {
  const unsigned chunk = size > INT_MAX ? INT_MAX : static_cast<unsigned>(size);
  return _read(fd, data, chunk);
}


void os_close(int fd) {
  if (fd >= 0) _close(fd);
}

// --- Paths and identity ------------------------------------------------

file_id os_file_id(const std::string& path) {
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

bool os_exists(const std::string& path) {
  return GetFileAttributesW(full_path(path).c_str()) != INVALID_FILE_ATTRIBUTES;
}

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

bool os_same_name(const std::string& a, const std::string& b) {
  const std::wstring wa = widen(a), wb = widen(b);
  return CompareStringOrdinal(wa.c_str(), static_cast<int>(wa.size()), wb.c_str(), static_cast<int>(wb.size()),
                              TRUE) == CSTR_EQUAL;
}

// --- Output files ------------------------------------------------------

namespace {

os_status failed(os_output& out, os_status status, DWORD error) {
  out.error = errno_of(error);
  return status;
}

// Another program holding the file open (an emulator, a virus scanner)
// usually lets go soon: try again for a short while, as Git for Windows
// does, before giving up.
bool held_by_another_program(DWORD error) {
  return error == ERROR_ACCESS_DENIED || error == ERROR_SHARING_VIOLATION || error == ERROR_LOCK_VIOLATION ||
         error == ERROR_UNABLE_TO_REMOVE_REPLACED || error == ERROR_UNABLE_TO_MOVE_REPLACEMENT;
}

constexpr DWORD kRetryDelaysMs[] = {0, 10, 20, 50, 100, 200, 400, 800};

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

}  // namespace

os_status os_output_begin(os_output& out, const std::string& path) {
  if (path.empty()) return failed(out, os_status::cannot_create, ERROR_PATH_NOT_FOUND);
  std::wstring target = full_path(path);
  // A device name (NUL, CON, COM1) is no place for a quest file.
  if (target.rfind(L"\\\\.\\", 0) == 0) return failed(out, os_status::cannot_create, ERROR_ACCESS_DENIED);
  // No file system takes a name over 255 characters.
  for (size_t at = 0, end; at < target.size(); at = end + 1) {
    end = target.find(L'\\', at);
    if (end == std::wstring::npos) end = target.size();
    if (end - at > 255) return failed(out, os_status::cannot_create, ERROR_FILENAME_EXCED_RANGE);
  }
  DWORD attributes = GetFileAttributesW(target.c_str());
  DWORD error = attributes == INVALID_FILE_ATTRIBUTES ? GetLastError() : 0;
  HANDLE h = INVALID_HANDLE_VALUE;
  if (attributes != INVALID_FILE_ATTRIBUTES && !(attributes & FILE_ATTRIBUTE_DIRECTORY)) {
    h = CreateFileW(target.c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                    FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (h == INVALID_HANDLE_VALUE) {
      error = GetLastError();
      if (error != ERROR_FILE_NOT_FOUND) return failed(out, os_status::cannot_create, error);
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
      if (is_link) return failed(out, os_status::cannot_create, ERROR_INVALID_NAME);
      resolved = target;
    } else {
      resolved.resize(n);
    }
    if (CompareStringOrdinal(resolved.c_str(), -1, target.c_str(), -1, TRUE) != CSTR_EQUAL) {
      target = resolved;
      attributes = GetFileAttributesW(target.c_str());
    }
  } else if (attributes == INVALID_FILE_ATTRIBUTES) {
    SetLastError(error);
  }
  if (attributes != INVALID_FILE_ATTRIBUTES) {
    if (attributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_DEVICE)) {
      return failed(out, os_status::cannot_create, ERROR_ACCESS_DENIED);
    }
  } else if (const DWORD last = GetLastError(); last != ERROR_FILE_NOT_FOUND) {
    return failed(out, os_status::cannot_create, last);
  }
  out.target = narrow(target);
  const size_t sep = target.find_last_of(L'\\');
  const std::wstring dir = target.substr(0, sep + 1);
  static const char kLetters[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
  for (int attempt = 0; attempt < 100; ++attempt) {
    uint64_t bits = random_bits();
    std::wstring temp = dir + L".zelvik-";
    for (int i = 0; i < 6; ++i, bits /= 62) temp += static_cast<wchar_t>(kLetters[bits % 62]);
    out.cleanup_slot = cleanup_take(temp);
    if (out.cleanup_slot < 0) return failed(out, os_status::cannot_create, ERROR_FILENAME_EXCED_RANGE);
    HANDLE h = CreateFileW(temp.c_str(), GENERIC_READ | GENERIC_WRITE | DELETE, FILE_SHARE_READ | FILE_SHARE_DELETE,
                           nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (h != INVALID_HANDLE_VALUE) {
      out.fd = _open_osfhandle(reinterpret_cast<intptr_t>(h), _O_RDWR | _O_BINARY);
      if (out.fd < 0) {
        CloseHandle(h);
        DeleteFileW(temp.c_str());
        cleanup_release(out.cleanup_slot);
        out.cleanup_slot = -1;
        return failed(out, os_status::cannot_create, ERROR_TOO_MANY_OPEN_FILES);
      }
      out.temp_path = narrow(temp);
      return os_status::ok;
    }
    const DWORD error = GetLastError();
    cleanup_release(out.cleanup_slot);
    out.cleanup_slot = -1;
    if (error != ERROR_FILE_EXISTS && error != ERROR_ALREADY_EXISTS) {
      return failed(out, os_status::cannot_create, error);
    }
  }
  return failed(out, os_status::cannot_create, ERROR_FILE_EXISTS);
}

static bool write_all(int fd, const char* data, size_t size) {
  while (size > 0) {
    const unsigned chunk = size > (1u << 30) ? (1u << 30) : static_cast<unsigned>(size);
    const int n = _write(fd, data, chunk);
    if (n <= 0) return false;
    data += n;
    size -= static_cast<size_t>(n);
  }
  return true;
}

os_status os_output_copy(os_output& out, int from, int64_t at, int64_t* end) {
  if (_lseeki64(out.fd, at, SEEK_SET) < 0) return failed(out, os_status::write_failed, GetLastError());
  // A block copy into the open file, after its patched head: the file is
  // written start to end, which a system copy of the whole template onto
  // the path (CopyFile) would not allow.
  static char block[256 * 1024];
  int64_t written = at;
  for (;;) {
    const int n = _read(from, block, sizeof block);
    if (n < 0) return failed(out, os_status::read_failed, GetLastError());
    if (n == 0) break;
    if (!write_all(out.fd, block, static_cast<size_t>(n))) {
      out.error = errno;
      return os_status::write_failed;
    }
    written += n;
  }
  *end = written;
  return os_status::ok;
}

bool os_output_write(os_output& out, int64_t offset, const void* data, size_t size) {
  if (_lseeki64(out.fd, offset, SEEK_SET) < 0 || !write_all(out.fd, static_cast<const char*>(data), size)) {
    out.error = errno;
    return false;
  }
  return true;
}

// A name beside `target` for the old file a publish keeps aside.
static std::wstring aside_name(const std::wstring& target) {
  static const char kLetters[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
  uint64_t bits = random_bits();
  std::wstring name = target.substr(0, target.find_last_of(L'\\') + 1) + L".zelvik-";
  for (int i = 0; i < 6; ++i, bits /= 62) name += static_cast<wchar_t>(kLetters[bits % 62]);
  return name;
}

// Gives the finished file a name that nothing holds: a second link made
// under it (which fails when anything stands there, even a link that points
// nowhere, as Wine shows a Unix one, which no other call sees), then the
// temporary name removed. Where the file system has no links (FAT), a move
// that reaches the disk before it returns. A name that cannot be made (over
// 255 bytes where names are stored as UTF-8, under Wine) is refused.
static os_status publish_new_name(const std::wstring& temp, const std::wstring& target) {
  if (CreateHardLinkW(target.c_str(), temp.c_str(), nullptr)) {
    if (DeleteFileW(temp.c_str())) return os_status::ok;
    const DWORD error = GetLastError();
    DeleteFileW(target.c_str());  // two names for one file: take back the new one
    SetLastError(error);
    return os_status::write_failed;
  }
  DWORD error = GetLastError();
  if (error == ERROR_ALREADY_EXISTS || error == ERROR_FILE_EXISTS) {
    if (GetFileAttributesW(target.c_str()) == INVALID_FILE_ATTRIBUTES) {
      SetLastError(ERROR_CANT_RESOLVE_FILENAME);
      return os_status::cannot_create;  // a link to nowhere
    }
    SetLastError(error);
    return os_status::exists;
  }
  if (error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND || error == ERROR_INVALID_NAME ||
      error == ERROR_FILENAME_EXCED_RANGE) {
    SetLastError(error);
    return os_status::cannot_create;
  }
  if (MoveFileExW(temp.c_str(), target.c_str(), MOVEFILE_WRITE_THROUGH)) return os_status::ok;
  error = GetLastError();
  SetLastError(error);
  return error == ERROR_ALREADY_EXISTS || error == ERROR_FILE_EXISTS ? os_status::exists : os_status::write_failed;
}

os_status os_output_publish(os_output& out, bool replace, bool keep_undo) {
  if (!FlushFileBuffers(handle_of(out.fd))) return failed(out, os_status::write_failed, GetLastError());
  const int fd = out.fd;
  out.fd = -1;
  if (_close(fd) != 0) return failed(out, os_status::write_failed, ERROR_WRITE_FAULT);
  const std::wstring temp = widen(out.temp_path), target = widen(out.target);
  DWORD error = 0;
  for (DWORD delay : kRetryDelaysMs) {
    Sleep(delay);
    const bool exists = GetFileAttributesW(target.c_str()) != INVALID_FILE_ATTRIBUTES;
    if (exists && !replace) return failed(out, os_status::exists, ERROR_FILE_EXISTS);
    // ReplaceFile gives the new file the old one's attributes and access
    // rights, and keeps the old file aside when a publish may be undone.
    const std::wstring aside = exists && keep_undo ? aside_name(target) : L"";
    // The attributes a player sets (hidden, system) stay with the name,
    // whether or not ReplaceFile carries them (Wine's does not).
    constexpr DWORD kKept = FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM;
    const DWORD kept = exists ? GetFileAttributesW(target.c_str()) & kKept : 0;
    // Taken back on interruption while the publish can be undone: the old
    // file moved back (the entry taken first), or the new name removed (the
    // entry taken once the name is ours, so that it never removes a file
    // another program put there).
    int undo_slot = keep_undo && exists ? cleanup_take(aside, target) : -1;
    if (keep_undo && exists && undo_slot < 0) return failed(out, os_status::write_failed, ERROR_FILENAME_EXCED_RANGE);
    bool done;
    if (exists) {
      done = ReplaceFileW(target.c_str(), temp.c_str(), aside.empty() ? nullptr : aside.c_str(),
                          REPLACEFILE_IGNORE_MERGE_ERRORS, nullptr, nullptr) != 0;
    } else {
      const os_status st = publish_new_name(temp, target);
      if (st == os_status::exists && replace) continue;  // made meanwhile: replaced next time round
      if (st != os_status::ok) return failed(out, st, GetLastError());
      if (keep_undo) undo_slot = cleanup_take(target);
      done = true;
    }
    if (!done) cleanup_release(undo_slot);
    if (done) {
      cleanup_release(out.cleanup_slot);
      out.cleanup_slot = -1;
      out.temp_path.clear();
      const DWORD now = GetFileAttributesW(target.c_str());
      if (kept != 0 && now != INVALID_FILE_ATTRIBUTES && (now & kept) != kept &&
          !SetFileAttributesW(target.c_str(), now | kept)) {
        return failed(out, os_status::write_failed, GetLastError());
      }
      if (keep_undo) {
        out.old_copy = narrow(aside);
        out.undo_slot = undo_slot;
      }
      return os_status::ok;
    }
    error = GetLastError();
    // A name that another program is making or removing this moment (Wine
    // says "not found" while it goes): tried again, as a held file is.
    if (error == ERROR_FILE_NOT_FOUND && GetFileAttributesW(temp.c_str()) != INVALID_FILE_ATTRIBUTES) continue;
    if (!held_by_another_program(error)) break;
  }
  if (error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND || error == ERROR_INVALID_NAME ||
      error == ERROR_FILENAME_EXCED_RANGE) {
    return failed(out, os_status::cannot_create, error);
  }
  return failed(out, os_status::write_failed, error);
}

bool os_output_undo(os_output& out) {
  if (out.undo_slot < 0) return true;
  const std::wstring target = widen(out.target);
  const bool ok = out.old_copy.empty()
                      ? DeleteFileW(target.c_str()) != 0
                      : MoveFileExW(widen(out.old_copy).c_str(), target.c_str(),
                                    MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH) != 0;
  cleanup_release(out.undo_slot);
  out.undo_slot = -1;
  out.old_copy.clear();
  return ok;
}

os_status os_output_settle(os_output* const* outs, size_t count) {
  // From here an interruption puts nothing back but removes the kept old
  // files.
  for (size_t i = 0; i < count; ++i) {
    if (outs[i]->undo_slot < 0) continue;
    if (outs[i]->old_copy.empty()) {
      cleanup_release(outs[i]->undo_slot);  // the entry would remove the new file
      outs[i]->undo_slot = -1;
    } else {
      g_cleanup[outs[i]->undo_slot].restore[0] = L'\0';
    }
  }
  os_status status = os_status::ok;
  for (size_t i = 0; i < count; ++i) {
    os_output& out = *outs[i];
    if (out.old_copy.empty()) continue;
    const bool removed = DeleteFileW(widen(out.old_copy).c_str()) != 0;
    const DWORD error = GetLastError();
    cleanup_release(out.undo_slot);
    out.undo_slot = -1;
    out.old_copy.clear();
    if (!removed && status == os_status::ok) status = failed(out, os_status::write_failed, error);
  }
  return status;
}

std::string os_error_text(int error) {
  wchar_t text[512];
  DWORD n = FormatMessageW(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr,
                           static_cast<DWORD>(error), MAKELANGID(LANG_ENGLISH, SUBLANG_DEFAULT), text, 512, nullptr);
  while (n > 0 && (text[n - 1] == L'\r' || text[n - 1] == L'\n' || text[n - 1] == L'.')) --n;
  return n > 0 ? narrow(std::wstring(text, n)) : "error " + std::to_string(error);
}

// (ReFS can clone blocks too, but not the file systems players keep their
// games on: the copy is a block copy.)
bool os_output_clone(os_output&, int) { return false; }

void os_output_abandon(os_output& out) {
  os_output_undo(out);
  if (out.fd >= 0) _close(out.fd);
  out.fd = -1;
  if (!out.temp_path.empty()) DeleteFileW(widen(out.temp_path).c_str());
  out.temp_path.clear();
  cleanup_release(out.cleanup_slot);
  out.cleanup_slot = -1;
}
