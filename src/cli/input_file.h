// A text input of the core read from a file through the platform layer:
// the set file and the details file of a build. The file's first block is
// read when it is opened, so that a file that opens but cannot be read
// counts as missing in the order of the checks, not as an error met later.
#ifndef ZELVIK_INPUT_FILE_H_
#define ZELVIK_INPUT_FILE_H_

#include <cstddef>
#include <cstdint>

#include "os_error.h"
#include "zelvik.h"

struct input_file {
  int fd = -1;
  zelvik_input input{};
  char first[4096];  // the first block, given before any further read
  size_t first_size = 0;
  size_t first_given = 0;
  os_error error;  // why a read failed, once one has

  input_file() = default;
  input_file(const input_file&) = delete;
  input_file& operator=(const input_file&) = delete;
  ~input_file();
};

// Opens `path` and reads its first block; why not when it cannot be
// opened, is a directory or cannot be read.
os_error input_open(input_file& f, const char* path);

// Reads from `fd` until `size` bytes are in `data` or the file ends: how
// many were read go to `*got`.
os_error read_up_to(int fd, char* data, size_t size, size_t* got);

#endif  // ZELVIK_INPUT_FILE_H_
