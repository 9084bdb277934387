// The platform layer on Linux and other POSIX systems.
#include "platform.h"

#include <fcntl.h>
#include <limits.h>
#include <signal.h>
#include <linux/magic.h>
#include <sys/ioctl.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <sys/vfs.h>
#include <linux/fs.h>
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
// unlink. An entry is marked active only once its path is complete. An
// entry may instead hold a file to rename back to where it stood: the old
// file that a publish which can still be undone has kept aside.

namespace {

constexpr int kCleanupSlots = 4;
constexpr size_t kCleanupPathSize = PATH_MAX + 1;

struct cleanup_entry {
  volatile sig_atomic_t active;
  char path[kCleanupPathSize];
  char restore[kCleanupPathSize];  // where `path` goes back to; empty to remove it
};
cleanup_entry g_cleanup[kCleanupSlots];

constexpr int kCleanupSignals[] = {SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGPIPE};

// Async-signal-safe: nothing but unlink and rename.
void remove_temporary_files() {
  for (cleanup_entry& e : g_cleanup) {
    if (!e.active) continue;
    if (e.restore[0] != '\0') {
      // A kept second link of the file still in place renames as nothing:
      // then it goes.
      rename(e.path, e.restore);
      unlink(e.path);
    } else {
      unlink(e.path);
    }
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

int cleanup_take(const std::string& path, const std::string& restore = "") {
  if (path.size() >= kCleanupPathSize || restore.size() >= kCleanupPathSize) return -1;
  for (int i = 0; i < kCleanupSlots; ++i) {
    if (g_cleanup[i].active) continue;
    std::memcpy(g_cleanup[i].path, path.c_str(), path.size() + 1);
    std::memcpy(g_cleanup[i].restore, restore.c_str(), restore.size() + 1);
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

// An entry that would put a kept file back now removes it instead.
void cleanup_remove_instead(int slot) {
  if (slot >= 0) g_cleanup[slot].restore[0] = '\0';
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

std::string os_error_text(int error) { return std::strerror(error); }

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
  } else if (regular_only && fcntl(fd, F_SETFL, 0) != 0) {
    error = errno;
  } else if (regular_only) {
    ssize_t n;
    while ((n = pread(fd, &first, 1, 0)) < 0 && errno == EINTR) {
    }
    if (n < 0) error = errno;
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

// True on a file system that keeps no owners or permission bits: FAT and
// exFAT, in the kernel or through FUSE. There a refused chown or chmod
// leaves the file as good as it can be; anywhere else it is a failure.
bool keeps_no_owners(int fd) {
  struct statfs fs;
  if (fstatfs(fd, &fs) != 0) return false;
  constexpr long kExfatMagic = 0x2011BAB0;
  return fs.f_type == MSDOS_SUPER_MAGIC || fs.f_type == kExfatMagic || fs.f_type == FUSE_SUPER_MAGIC;
}

// A chown or chmod refused because the file system cannot keep what it
// was asked to.
bool not_kept_here(int fd, int error) {
  if (error == ENOSYS || error == ENOTSUP || error == EOPNOTSUPP) return true;
  return (error == EPERM || error == EINVAL) && keeps_no_owners(fd);
}

os_status failed(os_output& out, os_status status) {
  out.error = errno;
  return status;
}

// A call that an interruption may fail with EINTR, made again until it is
// not interrupted (a hundred times at most, so that it never hangs).
template <typename Call>
int again(Call call) {
  int result = -1;
  for (int tries = 0; tries < 100; ++tries) {
    result = call();
    if (result == 0 || errno != EINTR) break;
  }
  return result;
}
int rename_again(const char* from, const char* to) { return again([&] { return rename(from, to); }); }
int unlink_again(const char* path) { return again([&] { return unlink(path); }); }
int link_again(const char* from, const char* to) { return again([&] { return link(from, to); }); }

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

// A new name for a temporary file beside `target`, its cleanup entry taken
// (restoring to `restore` when set); -1 in `slot` when the path is too long.
std::string temporary_name(const std::string& target, int* slot, const std::string& restore = "") {
  static const char kLetters[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
  uint64_t bits = random_bits();
  std::string temp = os_directory_of(target) + "/.zelvik-";
  for (int i = 0; i < 6; ++i, bits /= 62) temp += kLetters[bits % 62];
  *slot = cleanup_take(temp, restore);
  return temp;
}

mode_t new_file_mode() {
  mode_t mask = umask(0);
  umask(mask);
  return 0666 & ~mask;
}

// Gives the temporary file the owner, group and permission bits of the file
// it replaces, as far as this process and the file system allow: only a
// privileged process gives a file away, and elsewhere the owner is ours.
// The setuid, setgid and sticky bits only go with the owner they were set
// by.
bool keep_attributes(int fd, const struct stat& old) {
  const bool privileged = geteuid() == 0;
  // Whether this process may give the file that group: its own groups, or
  // any for a privileged process. A refusal it must expect is no failure.
  auto may_take_group = [&](gid_t gid) {
    if (privileged || gid == getegid()) return true;
    gid_t groups[NGROUPS_MAX];
    const int n = getgroups(NGROUPS_MAX, groups);
    for (int i = 0; i < n; ++i) {
      if (groups[i] == gid) return true;
    }
    return false;
  };
  const bool may_chown = privileged || (old.st_uid == geteuid() && may_take_group(old.st_gid));
  if (fchown(fd, old.st_uid, old.st_gid) != 0) {
    if (!not_kept_here(fd, errno) && !(errno == EPERM && !may_chown)) return false;
    if (fchown(fd, static_cast<uid_t>(-1), old.st_gid) != 0 && !not_kept_here(fd, errno) &&
        !(errno == EPERM && !may_take_group(old.st_gid))) {
      return false;
    }
  }
  struct stat now;
  if (fstat(fd, &now) != 0) return false;
  mode_t mode = old.st_mode & 07777;
  if (now.st_uid != old.st_uid) mode &= 0777;
  return fchmod(fd, mode) == 0 || not_kept_here(fd, errno);
}

// Flushes the directory so that the rename survives a power cut or a card
// pulled out. A file system that cannot flush a directory says so, which
// is fine; a directory that cannot be opened is a failed flush.
bool sync_directory(const std::string& dir) {
  int fd = open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return false;
  bool ok = fsync(fd) == 0 || errno == EINVAL || errno == ENOSYS || errno == ENOTSUP;
  int saved = errno;
  close(fd);
  errno = saved;
  return ok;
}

// Errors of a link() on a file system that has no hard links.
bool no_hard_links(int error) {
  return error == EPERM || error == ENOTSUP || error == EOPNOTSUPP || error == ENOSYS || error == EMLINK;
}

// Publishes under the target's name only if nothing is there: an exclusive
// rename, which leaves nothing behind; where the system has none, a link
// and the removal of the temporary name; where the file system has no
// links either, a check and a rename, the only way left.
os_status publish_new(os_output& out) {
  const char* temp = out.temp_path.c_str();
  const char* target = out.target.c_str();
  const auto exclusive_rename = [&] {
    return static_cast<int>(syscall(SYS_renameat2, AT_FDCWD, temp, AT_FDCWD, target, 1 /* RENAME_NOREPLACE */));
  };
  if (again(exclusive_rename) == 0) {
    return os_status::ok;
  }
  if (errno == EEXIST) return failed(out, os_status::exists);
  if (errno != EINVAL && errno != ENOSYS && errno != ENOTSUP) return failed(out, os_status::write_failed);
  if (link_again(temp, target) == 0) {
    if (unlink_again(temp) == 0) return os_status::ok;
    // Two names for one file: take back the new one.
    const int error = errno;
    unlink_again(target);
    errno = error;
    return failed(out, os_status::write_failed);
  }
  if (errno == EEXIST) return failed(out, os_status::exists);
  if (!no_hard_links(errno)) return failed(out, os_status::write_failed);
  struct stat st;
  if (lstat(target, &st) == 0) {
    errno = EEXIST;
    return failed(out, os_status::exists);
  }
  if (errno != ENOENT) return failed(out, os_status::write_failed);
  if (rename_again(temp, target) == 0) return os_status::ok;
  return failed(out, os_status::write_failed);
}

// Holds the signals the cleanup handles (when `hold`) for as long as it
// lives.
struct signals_held {
  bool held;
  sigset_t old;
  explicit signals_held(bool hold) : held(hold) {
    if (!held) return;
    sigset_t set;
    sigemptyset(&set);
    for (int s : kCleanupSignals) sigaddset(&set, s);
    sigprocmask(SIG_BLOCK, &set, &old);
  }
  ~signals_held() {
    if (held) sigprocmask(SIG_SETMASK, &old, nullptr);
  }
  signals_held(const signals_held&) = delete;
  signals_held& operator=(const signals_held&) = delete;
};

os_status rename_failure(os_output& out) {
  switch (errno) {
    case EISDIR: case ENOTDIR: case EACCES: case EPERM: case EROFS:
    case ENOENT: case EBUSY: case ENAMETOOLONG: case ELOOP:
      return failed(out, os_status::cannot_create);
    default:
      return failed(out, os_status::write_failed);
  }
}

// Replaces the target, first keeping the old file aside under a temporary
// name (a second link to it, or, where there are no links, the file
// itself), so that os_output_undo can put it back.
os_status replace_keeping_old(os_output& out) {
  int slot;
  const std::string old_copy = temporary_name(out.target, &slot, out.target);
  if (slot < 0) {
    errno = ENAMETOOLONG;
    return failed(out, os_status::write_failed);
  }
  const bool linked = link_again(out.target.c_str(), old_copy.c_str()) == 0;
  if (!linked && (!no_hard_links(errno) || rename_again(out.target.c_str(), old_copy.c_str()) != 0)) {
    cleanup_release(slot);
    return failed(out, os_status::write_failed);
  }
  out.old_copy = old_copy;
  out.undo_slot = slot;
  if (rename_again(out.temp_path.c_str(), out.target.c_str()) != 0) {
    const os_status st = rename_failure(out);
    // The old file is still in place as the target, with a second name
    // to remove; or it was moved aside and goes back.
    if (linked) {
      unlink_again(old_copy.c_str());
    } else {
      rename_again(old_copy.c_str(), out.target.c_str());
    }
    cleanup_release(slot);
    out.old_copy.clear();
    out.undo_slot = -1;
    return st;
  }
  return os_status::ok;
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
  for (int attempt = 0; attempt < 100; ++attempt) {
    const std::string temp = temporary_name(target, &out.cleanup_slot);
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
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      if (n == 0) errno = EIO;  // a write that makes no progress never will
      return false;
    }
    data += n;
    size -= static_cast<size_t>(n);
  }
  return true;
}

bool os_output_clone(os_output& out, int from) { return ioctl(out.fd, FICLONE, from) == 0; }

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
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      out.error = n == 0 ? EIO : errno;  // a write that makes no progress never will
      return false;
    }
    bytes += n;
    size -= static_cast<size_t>(n);
    offset += n;
  }
  return true;
}

os_status os_output_publish(os_output& out, bool replace, bool keep_undo) {
  struct stat old;
  bool exists = true;
  if (stat(out.target.c_str(), &old) != 0) {
    // Only a file that is not there is no file: any other failure leaves
    // unknown what the new file should take from it.
    if (errno != ENOENT) return failed(out, os_status::write_failed);
    exists = false;
  }
  if (exists && !replace) {
    errno = EEXIST;
    return failed(out, os_status::exists);
  }
  if (exists ? !keep_attributes(out.fd, old)
             : fchmod(out.fd, new_file_mode()) != 0 && !not_kept_here(out.fd, errno)) {
    return failed(out, os_status::write_failed);
  }
  if (again([&] { return fsync(out.fd); }) != 0) return failed(out, os_status::write_failed);
  int fd = out.fd;
  out.fd = -1;
  if (close(fd) != 0) return failed(out, os_status::write_failed);
  if (keep_undo && exists) {
    if (os_status st = replace_keeping_old(out); st != os_status::ok) return st;
  } else {
    // A name this publish makes is taken back by an undo, or an
    // interruption: the name is made and its cleanup entry taken with the
    // signals held, so that the entry never removes a file that another
    // program put there first.
    signals_held held(keep_undo);
    const os_status st = replace ? (rename_again(out.temp_path.c_str(), out.target.c_str()) == 0 ? os_status::ok
                                                                                                : rename_failure(out))
                                 : publish_new(out);
    if (st != os_status::ok) return st;
    if (keep_undo) out.undo_slot = cleanup_take(out.target);
  }
  cleanup_release(out.cleanup_slot);
  out.cleanup_slot = -1;
  out.temp_path.clear();
  if (keep_undo) return os_status::ok;
  if (!sync_directory(os_directory_of(out.target))) return failed(out, os_status::write_failed);
  return os_status::ok;
}

bool os_output_undo(os_output& out) {
  if (out.undo_slot < 0) return true;
  const bool ok = out.old_copy.empty() ? unlink_again(out.target.c_str()) == 0
                                       : rename_again(out.old_copy.c_str(), out.target.c_str()) == 0;
  cleanup_release(out.undo_slot);
  out.undo_slot = -1;
  out.old_copy.clear();
  return ok && sync_directory(os_directory_of(out.target));
}

os_status os_output_settle(os_output* const* outs, size_t count) {
  // From here an interruption puts nothing back but removes the kept old
  // files: every entry changes at once, with the signals held, so that it
  // never puts back some of the files and not others.
  {
    signals_held held(true);
    for (size_t i = 0; i < count; ++i) {
      if (outs[i]->old_copy.empty()) {
        cleanup_release(outs[i]->undo_slot);  // the entry would remove the new file
        outs[i]->undo_slot = -1;
      } else {
        cleanup_remove_instead(outs[i]->undo_slot);
      }
    }
  }
  os_status status = os_status::ok;
  for (size_t i = 0; i < count; ++i) {
    os_output& out = *outs[i];
    // A removal that fails is tried once more before it is reported.
    const bool removed =
        out.old_copy.empty() || unlink_again(out.old_copy.c_str()) == 0 || unlink_again(out.old_copy.c_str()) == 0;
    cleanup_release(out.undo_slot);
    out.undo_slot = -1;
    out.old_copy.clear();
    if ((!removed || !sync_directory(os_directory_of(out.target))) && status == os_status::ok) {
      status = failed(out, os_status::write_failed);
    }
  }
  return status;
}

void os_output_abandon(os_output& out) {
  os_output_undo(out);
  if (out.fd >= 0) close(out.fd);
  out.fd = -1;
  if (!out.temp_path.empty()) unlink_again(out.temp_path.c_str());
  out.temp_path.clear();
  cleanup_release(out.cleanup_slot);
  out.cleanup_slot = -1;
}
