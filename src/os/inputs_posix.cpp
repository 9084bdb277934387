// Input files, identity and devices on Linux and other POSIX systems: an
// input opened and read (a directory never accepted), which file a path
// names, and a character device written where it stands.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "system_calls.h"

namespace os_system {

// Sets the handle only on success. With regular_only the open does not block, since a FIFO without
// a writer would otherwise hang here before its type can be checked.
os_error open_input(const std::string& path, bool regular_only, int* handle) {
  int fd = again([&] { return open(path.c_str(), O_RDONLY | O_CLOEXEC | (regular_only ? O_NONBLOCK : 0)); });
  if (fd < 0) return posix_fault(fault::refused);
  struct stat st;
  int error = 0;
  unsigned char first;
  if (again([&] { return fstat(fd, &st); }) != 0) {
    error = errno;
  } else if (S_ISDIR(st.st_mode)) {
    // POSIX lets a directory be opened for reading, so it has to be refused here.
    error = EISDIR;
  } else if (regular_only && !S_ISREG(st.st_mode)) {
    // Clears O_NONBLOCK again, which was needed only for the open.
    error = EINVAL;
  } else if (regular_only && again([&] { return fcntl(fd, F_SETFL, 0); }) != 0) {
    // Reads one byte to find a read error now; pread leaves the position at the start, and an
    // empty file passes with 0.
    error = errno;
  } else if (regular_only && again([&] { return pread(fd, &first, 1, 0); }) < 0) {
    error = errno;
  }
  if (error != 0) {
    close(fd);
    return posix_error(error, fault::refused);
  }
  *handle = fd;
  return {};
}

// One read, which may give fewer bytes than asked; 0 means the end of the file.
os_error read_input(int fd, void* data, size_t size, size_t* got) {
  const ssize_t n = again([&] { return read(fd, data, size); });
  if (n < 0) return posix_fault(fault::failed);
  *got = static_cast<size_t>(n);
  return {};
}



file_id identity(const std::string& path) {
  struct stat st;
  if (again([&] { return stat(path.c_str(), &st); }) != 0) return {};
  return {true, static_cast<uint64_t>(st.st_dev), static_cast<uint64_t>(st.st_ino)};
}

// Uses lstat, so a link whose target is gone still counts as existing.
bool exists(const std::string& path) {
  struct stat st;
  return again([&] { return lstat(path.c_str(), &st); }) == 0;
}

bool is_character_device(const std::string& path) {
  struct stat st;
  return again([&] { return stat(path.c_str(), &st); }) == 0 && S_ISCHR(st.st_mode);
}

os_error write_device(const std::string& path, std::string_view text) {
  const int fd = again([&] { return open(path.c_str(), O_WRONLY | O_NOCTTY | O_CLOEXEC); });
  if (fd < 0) return posix_error(errno, fault::refused);
  size_t done = 0;
  while (done < text.size()) {
    const ssize_t n = again([&] { return write(fd, text.data() + done, text.size() - done); });
    // A write of 0 bytes is made an error, or the loop would never end.
    if (n <= 0) {
      const int error = n == 0 ? EIO : errno;
      close(fd);
      return posix_error(error, fault::failed);
    }
    done += static_cast<size_t>(n);
  }
  // An interrupted close is not taken as a failed write.
  if (close(fd) != 0 && errno != EINTR) return posix_error(errno, fault::failed);
  return {};
}

}  // namespace os_system
