#include "quest_file.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <vector>

quest_file::~quest_file() {
  if (fd >= 0) close(fd);
  if (!temp_path.empty()) unlink(temp_path.c_str());
}

static std::string directory_of(const std::string& path) {
  size_t slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  if (slash == 0) return "/";
  return path.substr(0, slash);
}

quest_status quest_create(quest_file& q, const char* path) {
  struct stat st;
  if (stat(path, &st) == 0 &&
      (!S_ISREG(st.st_mode) || access(path, W_OK) != 0)) {
    return quest_status::cannot_create;
  }
  q.path = path;
  struct stat link;
  if (lstat(path, &link) == 0 && S_ISLNK(link.st_mode)) {
    char* target = realpath(path, nullptr);
    if (target == nullptr) return quest_status::cannot_create;
    q.path = target;
    std::free(target);
  }
  std::string temp = directory_of(q.path) + "/.zelvik-XXXXXX";
  int fd = mkostemp(temp.data(), O_CLOEXEC);
  if (fd < 0) return quest_status::cannot_create;
  q.fd = fd;
  q.temp_path = temp;
  q.position = 0;
  return quest_status::ok;
}

static bool write_all(int fd, const unsigned char* data, size_t size) {
  while (size > 0) {
    ssize_t n = write(fd, data, size);
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    data += n;
    size -= static_cast<size_t>(n);
  }
  return true;
}

quest_status quest_copy_template(quest_file& q, int template_fd) {
  // The kernel copies without bringing the bytes through user space; where
  // it cannot (another file system kind, an old kernel), a block copy
  // carries on from wherever it stopped. Some file systems report the end
  // of the file at once; the block copy makes sure of it then.
  bool copied = false;
  for (;;) {
    ssize_t n = copy_file_range(template_fd, nullptr, q.fd, nullptr,
                                size_t{1} << 30, 0);
    if (n > 0) {
      copied = true;
      continue;
    }
    if (n < 0 && errno == EINTR) continue;
    if (n == 0 && copied) {
      q.position = lseek(q.fd, 0, SEEK_CUR);
      return quest_status::ok;
    }
    break;
  }
  std::vector<unsigned char> block(256 * 1024);
  for (;;) {
    ssize_t n = read(template_fd, block.data(), block.size());
    if (n < 0) {
      if (errno == EINTR) continue;
      return quest_status::read_failed;
    }
    if (n == 0) break;
    if (!write_all(q.fd, block.data(), static_cast<size_t>(n))) {
      q.write_errno = errno;
      return quest_status::write_failed;
    }
  }
  q.position = lseek(q.fd, 0, SEEK_CUR);
  return quest_status::ok;
}

void quest_seek(quest_file& q, int64_t offset) { q.position = offset; }

void quest_write(quest_file& q, const void* data, size_t size) {
  auto* bytes = static_cast<const unsigned char*>(data);
  while (size > 0 && q.write_errno == 0) {
    ssize_t n = pwrite(q.fd, bytes, size, q.position);
    if (n < 0) {
      if (errno != EINTR) q.write_errno = errno;
      continue;
    }
    bytes += n;
    size -= static_cast<size_t>(n);
    q.position += n;
  }
}

void quest_write_le(quest_file& q, uint32_t value, int bytes) {
  unsigned char le[4];
  for (int i = 0; i < bytes; ++i) le[i] = static_cast<unsigned char>(value >> (8 * i));
  quest_write(q, le, static_cast<size_t>(bytes));
}

static mode_t new_file_mode() {
  mode_t mask = umask(0);
  umask(mask);
  return 0666 & ~mask;
}

quest_status quest_commit(quest_file& q) {
  if (q.write_errno != 0) return quest_status::write_failed;
  struct stat st;
  mode_t mode = stat(q.path.c_str(), &st) == 0 ? (st.st_mode & 07777)
                                                : new_file_mode();
  if (fchmod(q.fd, mode) != 0) return quest_status::write_failed;
  int fd = q.fd;
  q.fd = -1;
  if (close(fd) != 0) return quest_status::write_failed;
  if (rename(q.temp_path.c_str(), q.path.c_str()) != 0) {
    switch (errno) {
      case EISDIR: case ENOTDIR: case EACCES: case EPERM: case EROFS:
      case ENOENT: case EBUSY:
        return quest_status::cannot_create;
      default:
        return quest_status::write_failed;
    }
  }
  q.temp_path.clear();
  return quest_status::ok;
}
