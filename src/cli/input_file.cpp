#include "input_file.h"

#include <cstring>

#include "platform.h"

namespace {

long long read_input(void* context, char* buffer, size_t size) {
  input_file& f = *static_cast<input_file*>(context);
  if (f.first_given < f.first_size) {
    const size_t n = std::min(size, f.first_size - f.first_given);
    std::memcpy(buffer, f.first + f.first_given, n);
    f.first_given += n;
    return static_cast<long long>(n);
  }
  return os_read(f.fd, buffer, size);
}

}  // namespace

input_file::~input_file() { os_close(fd); }

int64_t read_up_to(int fd, char* data, size_t size) {
  size_t got = 0;
  while (got < size) {
    const int64_t n = os_read(fd, data + got, size - got);
    if (n < 0) return -1;
    if (n == 0) break;
    got += static_cast<size_t>(n);
  }
  return static_cast<int64_t>(got);
}

bool input_open(input_file& f, const char* path) {
  f.fd = os_open_input(path, false);
  if (f.fd < 0) return false;
  // A file that cannot be read is closed with the input_file.
  const int64_t n = os_read(f.fd, f.first, sizeof f.first);
  if (n < 0) return false;
  f.first_size = static_cast<size_t>(n);
  f.input = zelvik_input{nullptr, 0, read_input, &f};
  return true;
}
