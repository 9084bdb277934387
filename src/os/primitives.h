// The calls to the system that the two programs make once started: their
// input files, the identity of files, messages and devices, and the output
// transaction (output.cpp) with its copies. One table, filled once for the
// system from its calls (system_calls.h, system_table.cpp), and by the
// tests with a fake that fails or interrupts any call they choose, so that
// a build and a dump run whole in the test process. Each call does one
// thing and reports its failure as an os_error; the order of the calls,
// the cleanup entries and the undo are the transaction's alone. Handles
// are integers: a file descriptor, or on Windows a descriptor of the C
// runtime over a handle. `remove` and `move_back` take C strings and are
// safe in a signal handler (on POSIX an unlink or a rename, nothing else),
// since the interruption cleanup calls them.
#ifndef ZELVIK_PRIMITIVES_H_
#define ZELVIK_PRIMITIVES_H_

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "file_id.h"
#include "os_error.h"

struct os_primitives {
  // --- Input files ---
  // Opens `path` for reading. With `regular_only` the open does not wait
  // (on a FIFO, say) and only a regular file is accepted, whose first byte
  // is then read to see that it can be. A directory is never accepted: on
  // Windows a folder is called a folder (kIsAFolder).
  os_error (*open_input)(const std::string& path, bool regular_only, int* handle);
  // Reads up to `size` bytes from where the file stands; `*got` 0 at its end.
  os_error (*read)(int handle, void* data, size_t size, size_t* got);

  // --- Messages and devices ---
  // Writes a message to standard output (1) or standard error (2), as the
  // system's programs write text; false when it cannot be written.
  bool (*write_message)(int stream, std::string_view text);
  // Whether `path` names a character device (/dev/null, a terminal; on
  // Windows NUL, CON), and writing `text` to it where it stands.
  bool (*is_character_device)(const std::string& path);
  os_error (*write_device)(const std::string& path, std::string_view text);
  // Whether something, even a link that points nowhere, stands at `path`.
  bool (*exists)(const std::string& path);

  // --- The output transaction ---
  // The file an output at `path` replaces (a link followed to its file),
  // and whether one stands there; refuses a path that cannot take a
  // regular file (a directory, a device, a FIFO, a write-protected file).
  os_error (*resolve)(const std::string& path, std::string* target, bool* exists);
  // A new, empty file at `path` (fault::exists when something stands
  // there), locked for as long as it is open, so that no other run takes
  // it for a leftover.
  os_error (*create_exclusive)(const std::string& path, int* handle);
  os_error (*write)(int handle, int64_t offset, const void* data, size_t size);
  // Makes the new file, still empty, a copy of the whole of `from` by
  // reference, where the file system can (btrfs, XFS); false, nothing
  // changed, where it cannot.
  bool (*clone)(int handle, int from);
  // Starts writing `size` bytes from `offset` back to the device, without
  // waiting, so that the flush at the end finds little left to do.
  void (*write_behind)(int handle, int64_t offset, int64_t size);
  // Gives the new file what the file at `target` has (owner, group,
  // permission bits, attributes) or, when none stands there, what a new
  // file gets; `exists` says which.
  os_error (*copy_attributes)(int handle, const std::string& target, bool* exists);
  os_error (*flush)(int handle);
  // Closes a file, a new one or an input.
  os_error (*close)(int handle);
  // Whether a new file is closed before it is published (Windows renames
  // only closed files), or after, its lock held until then (POSIX).
  bool close_before_publish;
  // A directory, open for its flush and its lock.
  os_error (*open_directory)(const std::string& dir, int* handle);
  // Takes the lock against other runs of these tools publishing into the
  // directory, without waiting: fault::held while another run has it.
  os_error (*lock_directory)(int handle);
  // Whether the lock a run waits for is held by a program of another user
  // in a directory that is not this user's own.
  bool (*lock_held_by_another_user)(int handle);
  os_error (*flush_directory)(int handle);
  void (*close_directory)(int handle);
  // Renames `from` onto `to`, replacing what stands there.
  os_error (*replace)(const std::string& from, const std::string& to);
  // The same, keeping what stood at `to` as `aside`. On a failure what
  // stood at `to` is there again, or, where it cannot be put back,
  // fault::moved_aside says that it is at `aside`.
  os_error (*replace_keeping_old)(const std::string& from, const std::string& to, const std::string& aside);
  // Gives `from` the name `to` only where nothing stands (fault::exists).
  os_error (*publish_new)(const std::string& from, const std::string& to);
  // Opens the earlier file kept at `aside` and holds its lock, as a new
  // file's is held, until the handle is closed; -1 when it cannot.
  int (*hold_kept)(const std::string& aside);
  // Opens a file that a stopped run kept aside, only when it certainly is
  // one: a regular file under that very name (never through a link), of
  // this user (for root, of the directory's owner or root), whose lock is
  // free (fault::held when a running program holds it; fault::refused
  // for anything else). Its lock is held until the handle is closed.
  os_error (*take_kept)(const std::string& path, int* handle);
  // Whether two names in one directory are entries of one regular file
  // (neither of them a link to it).
  bool (*same_entry)(const std::string& a, const std::string& b);
  // Puts `aside` back over `to` (undo of replace_keeping_old).
  os_error (*move_back)(const char* aside, const char* to);
  os_error (*remove)(const char* path);
  // Which file a path names, following links.
  file_id (*identity)(const std::string& path);
  uint64_t (*random_bits)();
  // While held, an interruption waits: a signal stays pending, a Ctrl-C
  // handler waits for the release. Holds nest.
  void (*hold_interrupts)();
  void (*release_interrupts)();
  // The names in a directory (empty when it cannot be read).
  std::vector<std::string> (*list_directory)(const std::string& dir);
  // Removes the file at `path` if no running program has it open (its
  // lock can be taken); false when it is in use or cannot be removed.
  bool (*remove_if_unused)(const std::string& path);
  void (*sleep_ms)(unsigned ms);
};

// The system's table.
const os_primitives& os_system_primitives();

// The table the transaction uses: the system's, unless a test put its own.
const os_primitives& os_primitives_in_use();
void os_use_primitives(const os_primitives* table);  // nullptr: the system's

#endif  // ZELVIK_PRIMITIVES_H_
