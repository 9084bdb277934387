// The operating system as the two tools see it: start-up, messages, input
// files, paths and their identity. Everything here has one implementation
// per system (platform_posix.cpp, platform_windows.cpp), beside that
// system's primitives of the output transaction (primitives.h, output.h);
// the readers, writers, build run and dump call nothing else of the
// system. Paths are UTF-8 everywhere. Files are plain integer descriptors
// opened in binary mode; errors are returned as data, never thrown.
#ifndef ZELVIK_PLATFORM_H_
#define ZELVIK_PLATFORM_H_

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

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

// Opens `path` for reading. With `regular_only` the open does not wait (on
// a FIFO, say) and only a regular file is accepted, whose first byte is
// then read to see that it can be. Returns the descriptor, or -1 with the
// reason in errno. A directory is never accepted.
int os_open_input(const std::string& path, bool regular_only);

// Reads up to `size` bytes; the count, 0 at the end, -1 on an error.
int64_t os_read(int fd, void* data, size_t size);

// Why the last os_open_input or os_read failed, as the system says it
// (read at once, before another call): on Windows its own words, and a
// folder is called a folder.
os_error os_last_input_error();
void os_close(int fd);

// --- File identity ---------------------------------------------------

// Which file a path names, following links: equal ids are the same file,
// whatever the spelling. `valid` is false when the path names nothing.
struct file_id {
  bool valid = false;
  uint64_t device = 0;
  uint64_t inode = 0;
};
file_id os_file_id(const std::string& path);
inline bool same_file(const file_id& a, const file_id& b) {
  return a.valid && b.valid && a.device == b.device && a.inode == b.inode;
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
