// The calls of one system behind the table of primitives (primitives.h),
// declared once for both systems: each is defined in the file of its
// concept for its system (start_*: start-up and interruptions;
// messages_*: messages and the words of errors; inputs_*: input files,
// identity and devices; paths_*: names and directories; outputs_*: the
// output transaction's calls), and system_table.cpp puts them all in the
// system's table, once.
#ifndef ZELVIK_SYSTEM_CALLS_H_
#define ZELVIK_SYSTEM_CALLS_H_

#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "os_error.h"
#include "platform.h"

namespace os_system {

// start_*.cpp
void hold_interrupts();
void release_interrupts();

// messages_*.cpp
bool write_message(int stream, std::string_view text);

// inputs_*.cpp
os_error open_input(const std::string& path, bool regular_only, int* handle);
os_error read_input(int handle, void* data, size_t size, size_t* got);
file_id identity(const std::string& path);
bool exists(const std::string& path);
bool is_character_device(const std::string& path);
os_error write_device(const std::string& path, std::string_view text);

// outputs_*.cpp
os_error resolve(const std::string& path, std::string* target, bool* exists);
os_error create_exclusive(const std::string& path, int* handle);
os_error write_at(int handle, int64_t offset, const void* data, size_t size);
bool clone(int handle, int from);
void write_behind(int handle, int64_t offset, int64_t size);
os_error copy_attributes(int handle, const std::string& target, bool* exists);
os_error flush(int handle);
os_error close_file(int handle);
os_error open_directory(const std::string& dir, int* handle);
os_error lock_directory(int handle);
bool lock_held_by_another_user(int handle);
os_error flush_directory(int handle);
void close_directory(int handle);
os_error replace(const std::string& from, const std::string& to);
os_error replace_keeping_old(const std::string& from, const std::string& to, const std::string& aside);
os_error publish_new(const std::string& from, const std::string& to);
int hold_kept(const std::string& aside);
os_error take_kept(const std::string& path, int* handle);
bool same_entry(const std::string& a, const std::string& b);
os_error move_back(const char* aside, const char* to);
os_error remove_file(const char* path);
uint64_t random_bits();
std::vector<std::string> list_directory(const std::string& dir);
bool remove_if_unused(const std::string& path);
void sleep_ms(unsigned ms);

#if defined(_WIN32)
// paths_windows.cpp: UTF-8 and UTF-16, and the full \\?\ form of a path
// that lifts the 260-character limit (device paths, \\.\NUL, are left as
// the system gives them).
std::wstring widen(std::string_view s);
std::string narrow(std::wstring_view w);
std::wstring full_path(const std::string& path);
#else
// A call that an interruption may fail with EINTR, made again until it is
// not interrupted (a thousand times at most, so that it never hangs).
template <typename Call>
auto again(Call call) {
  auto result = call();
  for (int tries = 0; tries < 1000 && result == -1 && errno == EINTR; ++tries) result = call();
  return result;
}

inline os_error posix_fault(fault kind) { return posix_error(errno, kind); }
#endif

}  // namespace os_system

#endif  // ZELVIK_SYSTEM_CALLS_H_
