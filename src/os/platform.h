// The operating system as the two tools see it: start-up, messages, input
// files, paths and their identity. Start-up and the paths have one
// implementation per system (start_*.cpp, paths_*.cpp, messages_*.cpp);
// every other call goes through the table of primitives in use
// (primitives.h), the system's or a test's fake, so that a whole build or
// dump runs over either. The readers, writers, build run and dump call
// nothing else of the system. Paths are UTF-8 everywhere. Files are plain
// integer descriptors opened in binary mode; every failure is an os_error,
// returned as data, never thrown.
#ifndef ZELVIK_PLATFORM_H_
#define ZELVIK_PLATFORM_H_

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "file_id.h"
#include "os_error.h"

// Start-up, before any file is opened: gives descriptors 0 to 2 a file
// when they are closed, arranges that an interruption removes the
// temporary files (and then ends the process by the same signal), that a
// write to a closed pipe fails instead of ending the process, and that a
// file-size limit fails a write. Running out of memory anywhere then
// removes the temporary files, writes `out_of_memory_message` to standard
// error and exits with `out_of_memory_status`. Returns the arguments as
// UTF-8.
std::vector<std::string> os_start(int argc, char** argv, const char* out_of_memory_message,
                                  int out_of_memory_status);

// Writes a message to standard output (1) or standard error (2), as the
// system's programs write text. A message that cannot be written is lost
// (false is returned); it never ends the process.
bool os_write_message(int stream, std::string_view text);

// --- Input files -----------------------------------------------------

// Opens `path` for reading (primitives.h's open_input): the descriptor in
// `*fd`, or why it cannot be read, as the system says it.
os_error os_open_input(const std::string& path, bool regular_only, int* fd);

// Reads up to `size` bytes: the count in `*got`, 0 at the end.
os_error os_read(int fd, void* data, size_t size, size_t* got);
void os_close(int fd);

// --- File identity ---------------------------------------------------

// Which file a path names, following links (file_id.h).
file_id os_file_id(const std::string& path);

// A path and the file it names, looked at once.
struct os_place {
  std::string path;
  file_id id;
};
os_place os_place_of(const std::string& path);

// The one "same file" check of both programs: true when two paths name one
// file, or would once created: the same file, or, when neither names one
// yet, the same name (as the file system resolves names) in the same
// directory.
bool os_same_place(const os_place& a, const os_place& b);
inline bool os_same_place(const std::string& a, const std::string& b) {
  return os_same_place(os_place_of(a), os_place_of(b));
}

// True when something, even a link that points nowhere, stands at `path`.
bool os_exists(const std::string& path);

// True when `path` names a character device (/dev/null, a terminal; on
// Windows NUL, CON), which an output is written to where it stands.
bool os_is_character_device(const std::string& path);
// Writes `text` to the device at `path`, as it stands.
os_error os_write_device(const std::string& path, std::string_view text);

// The directory part of `path` ("." for a bare name) and the last part.
std::string os_directory_of(const std::string& path);
std::string os_base_name(const std::string& path);
// True when two file names in one directory name the same file, as the
// file system resolves them (on Windows, letter case does not count, nor
// the dots and blanks that end a name).
bool os_same_name(const std::string& a, const std::string& b);

#endif  // ZELVIK_PLATFORM_H_
