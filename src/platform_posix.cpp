// The platform layer on Linux and other POSIX systems.
#include "platform.h"

#include <fcntl.h>
#include <limits.h>
#include <signal.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <time.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <new>

// --- Interruption cleanup ----------------------------------------------
//
// The temporary files that exist, as paths written before each file is
// created, so that a signal handler can remove them with nothing but
// unlink. An entry is marked active only once its path is complete.

namespace {

constexpr int kCleanupSlots = 4;
constexpr size_t kCleanupPathSize = PATH_MAX + 1;

struct cleanup_entry {
  volatile sig_atomic_t active;
  char path[kCleanupPathSize];
};
cleanup_entry g_cleanup[kCleanupSlots];

constexpr int kCleanupSignals[] = {SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGPIPE};

// Async-signal-safe: nothing but unlink.
void remove_temporary_files() {
  for (cleanup_entry& e : g_cleanup) {
    if (e.active) unlink(e.path);
  }
}

// Removes every temporary file, then lets the signal take its default
// action, so that the parent sees the process ended by it.
void on_interrupt(int signal_number) {
  remove_temporary_files();
  // The handler was installed with SA_RESETHAND and SA_NODEFER: the default
  // action is back, and the signal is delivered at once.
  raise(signal_number);
}

int cleanup_take(const std::string& path) {
  if (path.size() >= kCleanupPathSize) return -1;
  for (int i = 0; i < kCleanupSlots; ++i) {
    if (g_cleanup[i].active) continue;
    std::memcpy(g_cleanup[i].path, path.c_str(), path.size() + 1);
    // The whole path is in place before a handler can see the entry.
    std::atomic_signal_fence(std::memory_order_seq_cst);
    g_cleanup[i].active = 1;
    return i;
  }
  return -1;
}

void cleanup_release(int slot) {
  if (slot >= 0) g_cleanup[slot].active = 0;
}

}  // namespace

namespace {

const char* g_out_of_memory_message = "";
int g_out_of_memory_status = 1;

// Called by the allocator when memory runs out. It ends the process here,
// rather than throwing: under a tight limit the runtime may not have the
// memory to throw.
void on_out_of_memory() {
  remove_temporary_files();
  os_write_message(2, g_out_of_memory_message);
  _exit(g_out_of_memory_status);
}

}  // namespace

std::vector<std::string> os_start(int argc, char** argv, const char* out_of_memory_message,
                                  int out_of_memory_status) {
  g_out_of_memory_message = out_of_memory_message;
  g_out_of_memory_status = out_of_memory_status;
  std::set_new_handler(on_out_of_memory);
  // A descriptor 0 to 2 left closed would be taken by the next file opened,
  // and messages would land in it.
  for (int fd = 0; fd <= 2; ++fd) {
    if (fcntl(fd, F_GETFD) != -1 || errno != EBADF) continue;
    int null_fd = open("/dev/null", O_RDWR);
    if (null_fd >= 0 && null_fd != fd) {
      dup2(null_fd, fd);
      close(null_fd);
    }
  }
  for (int s : kCleanupSignals) {
    struct sigaction old;
    // A signal ignored by whoever started us (nohup, say) stays ignored.
    if (sigaction(s, nullptr, &old) == 0 && old.sa_handler == SIG_IGN) continue;
    struct sigaction sa {};
    sa.sa_handler = on_interrupt;
    sigemptyset(&sa.sa_mask);
    sa.sa_flags = SA_RESETHAND | SA_NODEFER;
    sigaction(s, &sa, nullptr);
  }
  // Past a file-size limit a write fails with EFBIG instead.
  signal(SIGXFSZ, SIG_IGN);
  return std::vector<std::string>(argv, argv + argc);
}

bool os_write_message(int stream, std::string_view text) {
  // A reader that has gone away must not end the build: SIGPIPE is held
  // back while writing, and the one this write raised is taken off again.
  sigset_t pipe_set, old_set, pending;
  sigemptyset(&pipe_set);
  sigaddset(&pipe_set, SIGPIPE);
  sigprocmask(SIG_BLOCK, &pipe_set, &old_set);
  sigpending(&pending);
  const bool was_pending = sigismember(&pending, SIGPIPE) == 1;
  const char* data = text.data();
  size_t size = text.size();
  while (size > 0) {
    ssize_t n = write(stream, data, size);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      if (errno == EPIPE && !was_pending) {
        static const timespec kNoWait = {0, 0};
        sigtimedwait(&pipe_set, nullptr, &kNoWait);
      }
      break;
    }
    data += n;
    size -= static_cast<size_t>(n);
  }
  sigprocmask(SIG_SETMASK, &old_set, nullptr);
  return size == 0;
}

// --- Input files -------------------------------------------------------

int os_open_input(const std::string& path, bool regular_only) {
  int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC | (regular_only ? O_NONBLOCK : 0));
  if (fd < 0) return -1;
  struct stat st;
  int error = 0;
  unsigned char first;
  if (fstat(fd, &st) != 0) {
    error = errno;
  } else if (S_ISDIR(st.st_mode)) {
    error = EISDIR;
  } else if (regular_only && !S_ISREG(st.st_mode)) {
    error = EINVAL;
  } else if (regular_only && (fcntl(fd, F_SETFL, 0) != 0 || pread(fd, &first, 1, 0) < 0)) {
    error = errno;
  }
  if (error == 0) return fd;
  close(fd);
  errno = error;
  return -1;
}

int64_t os_read(int fd, void* data, size_t size) {
  for (;;) {
    ssize_t n = read(fd, data, size);
    if (n >= 0 || errno != EINTR) return n;
  }
}


void os_close(int fd) {
  if (fd >= 0) close(fd);
}

// --- Paths and identity ------------------------------------------------

file_id os_file_id(const std::string& path) {
  struct stat st;
  if (stat(path.c_str(), &st) != 0) return {};
  return {true, static_cast<uint64_t>(st.st_dev), static_cast<uint64_t>(st.st_ino)};
}

bool os_exists(const std::string& path) {
  struct stat st;
  return lstat(path.c_str(), &st) == 0;
}

std::string os_directory_of(const std::string& path) {
  size_t slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  if (slash == 0) return "/";
  return path.substr(0, slash);
}

std::string os_base_name(const std::string& path) {
  size_t slash = path.rfind('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

bool os_same_name(const std::string& a, const std::string& b) { return a == b; }

// --- Output files ------------------------------------------------------

namespace {

// Errors of a file system that keeps no owners or permission bits (FAT,
// exFAT, some FUSE file systems): the file is still good.
bool not_kept_here(int error) {
  return error == EPERM || error == ENOSYS || error == ENOTSUP || error == EOPNOTSUPP || error == EINVAL;
}

os_status failed(os_output& out, os_status status) {
  out.error = errno;
  return status;
}

// Where a link leads, refusing one that the kernel's protected-symlinks
// rule would not follow: in a sticky directory that everyone may write to,
// only a link of our own user or of the directory's owner.
bool follow_link(const std::string& link, const struct stat& link_st, std::string& target) {
  const std::string dir = os_directory_of(link);
  struct stat dir_st;
  if (stat(dir.c_str(), &dir_st) != 0) return false;
  if ((dir_st.st_mode & S_ISVTX) && (dir_st.st_mode & S_IWOTH) && link_st.st_uid != geteuid() &&
      link_st.st_uid != dir_st.st_uid) {
    errno = EACCES;
    return false;
  }
  char buffer[PATH_MAX];
  ssize_t n = readlink(link.c_str(), buffer, sizeof buffer);
  if (n < 0) return false;
  if (static_cast<size_t>(n) >= sizeof buffer) {
    errno = ENAMETOOLONG;
    return false;
  }
  const std::string text(buffer, static_cast<size_t>(n));
  target = text[0] == '/' ? text : dir + "/" + text;
  return true;
}

uint64_t random_bits() {
  uint64_t bits = 0;
  if (getrandom(&bits, sizeof bits, GRND_NONBLOCK) != sizeof bits) {
    timespec now;
    clock_gettime(CLOCK_MONOTONIC, &now);
    bits = static_cast<uint64_t>(now.tv_nsec) * 6364136223846793005u ^ static_cast<uint64_t>(getpid()) << 32;
  }
  return bits;
}

mode_t new_file_mode() {
  mode_t mask = umask(0);
  umask(mask);
  return 0666 & ~mask;
}

// Gives the temporary file the owner, group and permission bits of the file
// it replaces, as far as this process and the file system allow. The
// setuid, setgid and sticky bits only go with the owner they were set by.
bool keep_attributes(int fd, const struct stat& old) {
  if (fchown(fd, old.st_uid, old.st_gid) != 0) {
    if (!not_kept_here(errno)) return false;
    if (fchown(fd, static_cast<uid_t>(-1), old.st_gid) != 0 && !not_kept_here(errno)) return false;
  }
  struct stat now;
  if (fstat(fd, &now) != 0) return false;
  mode_t mode = old.st_mode & 07777;
  if (now.st_uid != old.st_uid) mode &= 0777;
  return fchmod(fd, mode) == 0 || not_kept_here(errno);
}

// Flushes the directory so that the rename survives a power cut or a card
// pulled out; some file systems cannot flush a directory, which is fine.
bool sync_directory(const std::string& dir) {
  int fd = open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return true;
  bool ok = fsync(fd) == 0 || errno == EINVAL || errno == ENOSYS || errno == ENOTSUP;
  int saved = errno;
  close(fd);
  errno = saved;
  return ok;
}

// Publishes under the target's name only if nothing is there: a link
// where the file system has them, else an exclusive rename, else a check.
os_status publish_new(os_output& out) {
  const char* temp = out.temp_path.c_str();
  const char* target = out.target.c_str();
  if (link(temp, target) == 0) {
    unlink(temp);
    return os_status::ok;
  }
  if (errno == EEXIST) return failed(out, os_status::exists);
  if (syscall(SYS_renameat2, AT_FDCWD, temp, AT_FDCWD, target, 1 /* RENAME_NOREPLACE */) == 0) {
    return os_status::ok;
  }
  if (errno == EEXIST) return failed(out, os_status::exists);
  if (os_exists(out.target)) {
    errno = EEXIST;
    return failed(out, os_status::exists);
  }
  if (rename(temp, target) == 0) return os_status::ok;
  return failed(out, os_status::write_failed);
}

}  // namespace

os_status os_output_begin(os_output& out, const std::string& path) {
  if (path.empty()) {
    errno = ENOENT;
    return failed(out, os_status::cannot_create);
  }
  std::string target = path;
  for (int hops = 0;; ++hops) {
    struct stat st;
    if (lstat(target.c_str(), &st) != 0) {
      // A new file; but a link that points nowhere is refused.
      if (errno == ENOENT && hops == 0) break;
      return failed(out, os_status::cannot_create);
    }
    if (S_ISLNK(st.st_mode)) {
      if (hops == 40) {
        errno = ELOOP;
        return failed(out, os_status::cannot_create);
      }
      if (!follow_link(target, st, target)) return failed(out, os_status::cannot_create);
      continue;
    }
    if (!S_ISREG(st.st_mode)) {
      errno = S_ISDIR(st.st_mode) ? EISDIR : EINVAL;
      return failed(out, os_status::cannot_create);
    }
    if (access(target.c_str(), W_OK) != 0) return failed(out, os_status::cannot_create);
    break;
  }
  out.target = target;
  const std::string dir = os_directory_of(target) + "/";
  static const char kLetters[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
  for (int attempt = 0; attempt < 100; ++attempt) {
    uint64_t bits = random_bits();
    std::string temp = dir + ".zelvik-";
    for (int i = 0; i < 6; ++i, bits /= 62) temp += kLetters[bits % 62];
    out.cleanup_slot = cleanup_take(temp);
    if (out.cleanup_slot < 0) {
      errno = ENAMETOOLONG;
      return failed(out, os_status::cannot_create);
    }
    int fd = open(temp.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd >= 0) {
      out.fd = fd;
      out.temp_path = temp;
      return os_status::ok;
    }
    cleanup_release(out.cleanup_slot);
    out.cleanup_slot = -1;
    if (errno != EEXIST) return failed(out, os_status::cannot_create);
  }
  return failed(out, os_status::cannot_create);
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

os_status os_output_copy(os_output& out, int from, int64_t at, int64_t* end) {
  if (lseek(out.fd, at, SEEK_SET) < 0) return failed(out, os_status::write_failed);
  // A plain block copy, written back to the device as it goes, a few
  // megabytes behind, so that the flush at the end finds little left to
  // write. (Measured here, the kernel's copy_file_range followed by the
  // flush is slower than this.)
  constexpr int64_t kWriteBehind = 8 << 20;
  int64_t written = at, started = at;
  auto write_behind = [&] {
    if (written - started >= kWriteBehind) {
      sync_file_range(out.fd, started, written - started, SYNC_FILE_RANGE_WRITE);
      started = written;
    }
  };
  static unsigned char block[256 * 1024];
  for (;;) {
    int64_t n = os_read(from, block, sizeof block);
    if (n < 0) return failed(out, os_status::read_failed);
    if (n == 0) break;
    if (!write_all(out.fd, block, static_cast<size_t>(n))) return failed(out, os_status::write_failed);
    written += n;
    write_behind();
  }
  *end = written;
  return os_status::ok;
}

bool os_output_write(os_output& out, int64_t offset, const void* data, size_t size) {
  auto* bytes = static_cast<const unsigned char*>(data);
  while (size > 0) {
    ssize_t n = pwrite(out.fd, bytes, size, offset);
    if (n < 0) {
      if (errno == EINTR) continue;
      out.error = errno;
      return false;
    }
    bytes += n;
    size -= static_cast<size_t>(n);
    offset += n;
  }
  return true;
}

os_status os_output_publish(os_output& out, bool replace) {
  struct stat old;
  const bool exists = stat(out.target.c_str(), &old) == 0;
  if (exists && !replace) {
    errno = EEXIST;
    return failed(out, os_status::exists);
  }
  if (exists ? !keep_attributes(out.fd, old)
             : fchmod(out.fd, new_file_mode()) != 0 && !not_kept_here(errno)) {
    return failed(out, os_status::write_failed);
  }
  if (fsync(out.fd) != 0) return failed(out, os_status::write_failed);
  int fd = out.fd;
  out.fd = -1;
  if (close(fd) != 0) return failed(out, os_status::write_failed);
  if (replace) {
    if (rename(out.temp_path.c_str(), out.target.c_str()) != 0) {
      switch (errno) {
        case EISDIR: case ENOTDIR: case EACCES: case EPERM: case EROFS:
        case ENOENT: case EBUSY: case ENAMETOOLONG: case ELOOP:
          return failed(out, os_status::cannot_create);
        default:
          return failed(out, os_status::write_failed);
      }
    }
  } else if (os_status st = publish_new(out); st != os_status::ok) {
    return st;
  }
  cleanup_release(out.cleanup_slot);
  out.cleanup_slot = -1;
  out.temp_path.clear();
  if (!sync_directory(os_directory_of(out.target))) return failed(out, os_status::write_failed);
  return os_status::ok;
}

void os_output_abandon(os_output& out) {
  if (out.fd >= 0) close(out.fd);
  out.fd = -1;
  if (!out.temp_path.empty()) unlink(out.temp_path.c_str());
  out.temp_path.clear();
  cleanup_release(out.cleanup_slot);
  out.cleanup_slot = -1;
}
