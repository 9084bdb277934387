/*
 * Feeds a file to the core through a read callback that hands out the block read at opening before
 * it goes back to the descriptor, and offers a plain read loop beside it.
 */
#include "input_file.h"

#include <cstring>

#include "platform.h"

namespace {

// Returns the number of bytes given, 0 at the end of the file, or -1 with the reason left in
// f.error.
long long read_input(void* context, char* buffer, size_t size) {
  input_file& f = *static_cast<input_file*>(context);
  if (f.first_given < f.first_size) {
    const size_t n = std::min(size, f.first_size - f.first_given);
    std::memcpy(buffer, f.first + f.first_given, n);
    f.first_given += n;
    return static_cast<long long>(n);
  }
  size_t got = 0;
  f.error = os_read(f.fd, buffer, size, &got);
  return f.error.ok() ? static_cast<long long>(got) : -1;
}

}  // namespace

input_file::~input_file() { os_close(fd); }

os_error read_up_to(int fd, char* data, size_t size, size_t* got) {
  *got = 0;
  while (*got < size) {
    size_t n = 0;
    if (os_error e = os_read(fd, data + *got, size - *got, &n); !e.ok()) return e;
    if (n == 0) break;
    *got += n;
  }
  return {};
}

os_error input_open(input_file& f, const char* path) {
  if (os_error e = os_open_input(path, false, &f.fd); !e.ok()) return e;
  // A file that cannot be read is closed with the input_file.
  f.error = os_read(f.fd, f.first, sizeof f.first, &f.first_size);
  if (!f.error.ok()) return f.error;
  // The input keeps the address of f, so f must stay in place while the core reads.
  f.input = zelvik_input{nullptr, 0, read_input, &f};
  return {};
}
