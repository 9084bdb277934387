// The operating system as the two tools see it: start-up, messages, input
// files, and the output files they build beside the path they replace.
// Everything here has one implementation per system (platform_posix.cpp,
// platform_windows.cpp); the readers, writers, build run and dump call
// nothing else of the system. Paths are UTF-8 everywhere. Files are plain
// integer descriptors opened in binary mode; errors are returned as data,
// never thrown.
#ifndef ZELVIK_PLATFORM_H_
#define ZELVIK_PLATFORM_H_

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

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

// What a system error number (an os_output's `error`) means, for messages.
std::string os_error_text(int error);

// --- Input files -----------------------------------------------------

// Opens `path` for reading. With `regular_only` the open does not wait (on
// a FIFO, say) and only a regular file is accepted, whose first byte is
// then read to see that it can be. Returns the descriptor, or -1 with the
// reason in errno. A directory is never accepted.
int os_open_input(const std::string& path, bool regular_only);

// Reads up to `size` bytes; the count, 0 at the end, -1 on an error.
int64_t os_read(int fd, void* data, size_t size);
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

// The directory part of `path` ("." for a bare name) and the last part.
std::string os_directory_of(const std::string& path);
std::string os_base_name(const std::string& path);
// True when two file names in one directory name the same file (on
// Windows, letter case does not count).
bool os_same_name(const std::string& a, const std::string& b);

// --- Output files ----------------------------------------------------

enum class os_status {
  ok,
  cannot_create,  // the path cannot take the file
  exists,         // publishing without replacing found a file there
  read_failed,    // the source of a copy could not be read
  write_failed,   // a write, flush or rename failed
};

// An output being built: a temporary file beside the file it will
// replace, removed by os_output_abandon and on interruption.
struct os_output {
  std::string target;     // the file published: the path, or what it links to
  std::string temp_path;  // the temporary file, while it exists
  int fd = -1;
  int cleanup_slot = -1;  // its entry in the interruption cleanup
  int error = 0;          // the system's error number of a failure
  // After a publish that can still be undone: the old file kept aside
  // (empty when the publish made a new name), and the cleanup entry that
  // puts it back on interruption.
  std::string old_copy;
  int undo_slot = -1;
};

// Checks that `path` can take a new file (its directory exists and may be
// written, it is not a directory, a device or a write-protected file, a
// link to follow is safe to follow) and creates the temporary file.
os_status os_output_begin(os_output& out, const std::string& path);

// Makes the output, still empty, a copy of the whole of `from` by
// reference, where the file system can (btrfs, XFS): the two share their
// blocks until one is written. False where it cannot; nothing changed then.
bool os_output_clone(os_output& out, int from);

// Copies the rest of `from` (an input descriptor, from where it stands)
// into the output at `at`; the output's size afterwards goes to `end`.
os_status os_output_copy(os_output& out, int from, int64_t at, int64_t* end);

// Writes `size` bytes at `offset`; false with out.error on a failure.
bool os_output_write(os_output& out, int64_t offset, const void* data, size_t size);

// Puts the finished file in place: flushes it to the device, gives it what
// the file it replaces had (owner, group, permission bits, attributes)
// where the file system keeps them, closes it, renames it onto the target
// and flushes the directory. Without `replace`, an existing target is
// left alone and `exists` returned. With `keep_undo`, what the target was
// is kept until os_output_settle (an interruption, or os_output_undo,
// puts it back), and the directory is flushed then.
os_status os_output_publish(os_output& out, bool replace, bool keep_undo = false);

// After a publish with keep_undo: puts back what the target was (the old
// file, or no file). False when it could not.
bool os_output_undo(os_output& out);
// After publishes with keep_undo: they all stand; what they replaced is
// removed and the directories flushed. An interruption meanwhile leaves
// them all standing, none put back.
os_status os_output_settle(os_output* const* outs, size_t count);

// Undoes a publish that can still be undone, closes and removes the
// temporary file, if any.
void os_output_abandon(os_output& out);

#endif  // ZELVIK_PLATFORM_H_
