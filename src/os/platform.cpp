/*
 * Forwards each call to the table of primitives in use, fetched anew every time, and builds the
 * same-place check from file identities and the per-system name functions.
 */
#include "platform.h"

#include "primitives.h"

bool os_write_message(int stream, std::string_view text) {
  return os_primitives_in_use().write_message(stream, text);
}

os_error os_open_input(const std::string& path, bool regular_only, int* fd) {
  *fd = -1;
  const os_error e = os_primitives_in_use().open_input(path, regular_only, fd);
  // A failed open always leaves -1, which os_close ignores, so callers may close without checking.
  if (!e.ok()) *fd = -1;
  return e;
}

os_error os_read(int fd, void* data, size_t size, size_t* got) {
  *got = 0;
  return os_primitives_in_use().read(fd, data, size, got);
}

void os_close(int fd) {
  if (fd >= 0) os_primitives_in_use().close(fd);
}

file_id os_file_id(const std::string& path) { return os_primitives_in_use().identity(path); }

os_place os_place_of(const std::string& path) { return {path, os_file_id(path)}; }

bool os_same_place(const os_place& a, const os_place& b) {
  if (a.id.valid || b.id.valid) return same_file(a.id, b.id);
  // Reached only when neither path has a valid identity: new "out/a" and "./out/a" share the name
  // "a", so the identities of "out" and "./out", looked up now, decide.
  return os_same_name(os_base_name(a.path), os_base_name(b.path)) &&
         same_file(os_file_id(os_directory_of(a.path)), os_file_id(os_directory_of(b.path)));
}

bool os_exists(const std::string& path) { return os_primitives_in_use().exists(path); }

bool os_is_character_device(const std::string& path) { return os_primitives_in_use().is_character_device(path); }

os_error os_write_device(const std::string& path, std::string_view text) {
  return os_primitives_in_use().write_device(path, text);
}
