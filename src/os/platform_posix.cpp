// The platform layer on Linux and other POSIX systems: start-up and the
// interruption handler, messages, input files, paths, and the primitives
// of the output transaction. Every call that a signal can interrupt is
// made again on EINTR.
#include "platform.h"

#include <dirent.h>
#include <fcntl.h>
#include <limits.h>
#include <linux/fs.h>
#include <linux/magic.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/sysmacros.h>
#include <sys/vfs.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <new>

#include "cleanup.h"
#include "output.h"
#include "primitives.h"

namespace {

// A call that an interruption may fail with EINTR, made again until it is
// not interrupted (a thousand times at most, so that it never hangs).
template <typename Call>
auto again(Call call) {
  auto result = call();
  for (int tries = 0; tries < 1000 && result == -1 && errno == EINTR; ++tries) result = call();
  return result;
}

os_error posix_fault(fault kind) { return posix_error(errno, kind); }

// --- Interruptions -------------------------------------------------------

// Every signal whose default action ends the process and that a handler
// may catch: on any of them the temporary files go first. (Under the
// sanitizers a crash is theirs to report.) The real-time signals, from
// SIGRTMIN to SIGRTMAX, end it too, and are added to these.
constexpr int kCleanupSignals[] = {
    SIGINT,  SIGTERM, SIGHUP,    SIGQUIT, SIGPIPE, SIGUSR1, SIGUSR2, SIGALRM, SIGVTALRM,
    SIGPROF, SIGXCPU, SIGIO,     SIGPWR,  SIGSYS,  SIGTRAP, SIGABRT, SIGSTKFLT,
#if !defined(__SANITIZE_ADDRESS__) && !defined(__SANITIZE_UNDEFINED__)
    SIGBUS,  SIGSEGV, SIGFPE,    SIGILL,
#endif
};

// Removes every temporary file, then lets the signal take its default
// action, so that the parent sees the process ended by it.
void on_interrupt(int signal_number) {
  const int saved = errno;
  cleanup_run(os_system_primitives());
  errno = saved;
  // The handler was installed with SA_RESETHAND and SA_NODEFER: the default
  // action is back, and the signal is delivered at once.
  raise(signal_number);
}

// Calls `each` with every signal that removes the temporary files.
template <typename Each>
void for_each_cleanup_signal(Each each) {
  for (int s : kCleanupSignals) each(s);
  for (int s = SIGRTMIN; s <= SIGRTMAX; ++s) each(s);
}

int g_hold_depth = 0;
sigset_t g_mask_before_hold;

void hold_interrupts() {
  if (g_hold_depth++ > 0) return;
  sigset_t set;
  sigemptyset(&set);
  for_each_cleanup_signal([&](int s) { sigaddset(&set, s); });
  sigprocmask(SIG_BLOCK, &set, &g_mask_before_hold);
}

void release_interrupts() {
  if (g_hold_depth == 0 || --g_hold_depth > 0) return;
  sigprocmask(SIG_SETMASK, &g_mask_before_hold, nullptr);
}

const char* g_out_of_memory_message = "";
int g_out_of_memory_status = 1;

// Called by the allocator when memory runs out. It ends the process here,
// rather than throwing: under a tight limit the runtime may not have the
// memory to throw.
void on_out_of_memory() {
  hold_interrupts();
  cleanup_run(os_system_primitives());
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
    int null_fd = again([] { return open("/dev/null", O_RDWR); });
    if (null_fd >= 0 && null_fd != fd) {
      dup2(null_fd, fd);
      close(null_fd);
    }
  }
  for_each_cleanup_signal([](int s) {
    struct sigaction old;
    // A signal ignored by whoever started us (nohup, say) stays ignored.
    if (sigaction(s, nullptr, &old) == 0 && old.sa_handler == SIG_IGN) return;
    struct sigaction sa {};
    sa.sa_handler = on_interrupt;
    sigemptyset(&sa.sa_mask);
    sa.sa_flags = SA_RESETHAND | SA_NODEFER;
    sigaction(s, &sa, nullptr);
  });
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

std::string os_error_text(const os_error& error) {
  if (error.domain == error_domain::own) return own_error_text(error.code);
  if (error.domain == error_domain::windows) return "error " + std::to_string(error.code);
  return std::strerror(static_cast<int>(error.code));
}

// --- Input files -------------------------------------------------------

int os_open_input(const std::string& path, bool regular_only) {
  int fd = again([&] { return open(path.c_str(), O_RDONLY | O_CLOEXEC | (regular_only ? O_NONBLOCK : 0)); });
  if (fd < 0) return -1;
  struct stat st;
  int error = 0;
  unsigned char first;
  if (again([&] { return fstat(fd, &st); }) != 0) {
    error = errno;
  } else if (S_ISDIR(st.st_mode)) {
    error = EISDIR;
  } else if (regular_only && !S_ISREG(st.st_mode)) {
    error = EINVAL;
  } else if (regular_only && again([&] { return fcntl(fd, F_SETFL, 0); }) != 0) {
    error = errno;
  } else if (regular_only && again([&] { return pread(fd, &first, 1, 0); }) < 0) {
    error = errno;
  }
  if (error == 0) return fd;
  close(fd);
  errno = error;
  return -1;
}

int64_t os_read(int fd, void* data, size_t size) {
  return again([&] { return read(fd, data, size); });
}

os_error os_last_input_error() { return posix_error(errno, fault::failed); }

void os_close(int fd) {
  if (fd >= 0) close(fd);
}

// --- Paths and identity ------------------------------------------------

file_id os_file_id(const std::string& path) {
  struct stat st;
  if (again([&] { return stat(path.c_str(), &st); }) != 0) return {};
  return {true, static_cast<uint64_t>(st.st_dev), static_cast<uint64_t>(st.st_ino)};
}

bool os_exists(const std::string& path) {
  struct stat st;
  return again([&] { return lstat(path.c_str(), &st); }) == 0;
}

bool os_is_character_device(const std::string& path) {
  struct stat st;
  return again([&] { return stat(path.c_str(), &st); }) == 0 && S_ISCHR(st.st_mode);
}

os_error os_write_device(const std::string& path, std::string_view text) {
  const int fd = again([&] { return open(path.c_str(), O_WRONLY | O_NOCTTY | O_CLOEXEC); });
  if (fd < 0) return posix_error(errno, fault::refused);
  size_t done = 0;
  while (done < text.size()) {
    const ssize_t n = again([&] { return write(fd, text.data() + done, text.size() - done); });
    if (n <= 0) {
      const int error = n == 0 ? EIO : errno;
      close(fd);
      return posix_error(error, fault::failed);
    }
    done += static_cast<size_t>(n);
  }
  if (close(fd) != 0 && errno != EINTR) return posix_error(errno, fault::failed);
  return {};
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

// --- The primitives of the output transaction ----------------------------

namespace {

// True on a file system that keeps no owners or permission bits: FAT and
// exFAT, in the kernel or through FUSE. There a refused chown or chmod
// leaves the file as good as it can be; anywhere else it is a failure.
bool keeps_no_owners(int fd) {
  struct statfs fs;
  if (again([&] { return fstatfs(fd, &fs); }) != 0) return false;
  constexpr long kExfatMagic = 0x2011BAB0;
  return fs.f_type == MSDOS_SUPER_MAGIC || fs.f_type == kExfatMagic || fs.f_type == FUSE_SUPER_MAGIC;
}

// A chown or chmod refused because the file system cannot keep what it
// was asked to.
bool not_kept_here(int fd, int error) {
  if (error == ENOSYS || error == ENOTSUP || error == EOPNOTSUPP) return true;
  return (error == EPERM || error == EINVAL) && keeps_no_owners(fd);
}

// A failure to make a file or a name: a full disk or directory, a failing
// device, a lack of memory or descriptors is a failed write; anything
// else says that the path cannot take the file.
fault creation_fault(int error) {
  switch (error) {
    case ENOSPC: case EDQUOT: case EIO: case ENOMEM: case EMFILE: case ENFILE:
      return fault::failed;
    default:
      return fault::refused;
  }
}

fault rename_fault(int error) {
  switch (error) {
    case EISDIR: case ENOTDIR: case EACCES: case EPERM: case EROFS:
    case ENOENT: case EBUSY: case ENAMETOOLONG: case ELOOP:
      return fault::refused;
    default:
      return fault::failed;
  }
}

// Errors of a link() on a file system that has no hard links.
bool no_hard_links(int error) {
  return error == EPERM || error == ENOTSUP || error == EOPNOTSUPP || error == ENOSYS || error == EMLINK;
}

// Where a link leads, refusing one that the kernel's protected-symlinks
// rule would not follow: in a sticky directory that everyone may write to,
// only a link of our own user or of the directory's owner.
bool follow_link(const std::string& link, const struct stat& link_st, std::string& target) {
  const std::string dir = os_directory_of(link);
  struct stat dir_st;
  if (again([&] { return stat(dir.c_str(), &dir_st); }) != 0) return false;
  if ((dir_st.st_mode & S_ISVTX) && (dir_st.st_mode & S_IWOTH) && link_st.st_uid != geteuid() &&
      link_st.st_uid != dir_st.st_uid) {
    errno = EACCES;
    return false;
  }
  char buffer[PATH_MAX];
  ssize_t n = again([&] { return readlink(link.c_str(), buffer, sizeof buffer); });
  if (n < 0) return false;
  if (static_cast<size_t>(n) >= sizeof buffer) {
    errno = ENAMETOOLONG;
    return false;
  }
  const std::string text(buffer, static_cast<size_t>(n));
  target = text[0] == '/' ? text : dir + "/" + text;
  return true;
}

void sleep_ms(unsigned ms);

os_error resolve(const std::string& path, std::string* target, bool* exists) {
  *exists = false;
  if (path.empty()) return posix_error(ENOENT, fault::refused);
  *target = path;
  for (int hops = 0, looks = 0;; ++hops) {
    struct stat st;
    if (again([&] { return lstat(target->c_str(), &st); }) != 0) {
      // A new file; but a link that points nowhere is refused.
      if (errno == ENOENT && hops == 0) return {};
      return posix_fault(fault::refused);
    }
    if (S_ISLNK(st.st_mode)) {
      if (hops == 40) return posix_error(ELOOP, fault::refused);
      if (!follow_link(*target, st, *target)) return posix_fault(fault::refused);
      continue;
    }
    if (!S_ISREG(st.st_mode)) return posix_error(S_ISDIR(st.st_mode) ? EISDIR : EINVAL, fault::refused);
    if (again([&] { return access(target->c_str(), W_OK); }) != 0) {
      // Gone between the two looks: another run renaming its file onto
      // the name (FUSE's FAT driver answers so for a moment, longer on a
      // busy machine). The file is looked at again, as it stands once the
      // rename is over: at once at first, then every few milliseconds, for
      // about two seconds in all.
      if (errno == ENOENT && ++looks < 500) {
        if (looks > 10) sleep_ms(4);
        --hops;
        continue;
      }
      return posix_fault(fault::refused);
    }
    *exists = true;
    return {};
  }
}

os_error create_exclusive(const std::string& path, int* handle) {
  const int fd = again([&] { return open(path.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0600); });
  if (fd < 0) return posix_fault(errno == EEXIST ? fault::exists : creation_fault(errno));
  // Held until the file is closed: a later run that finds the file takes
  // it for a leftover only when it can take the lock. (A file system
  // without locks lets neither run take one.) Another run that took it
  // first, in the moment between the open and the lock, removes it (or
  // has): then it goes, and another name is tried.
  struct stat st;
  const bool taken = again([&] { return flock(fd, LOCK_EX | LOCK_NB); }) != 0 && errno == EWOULDBLOCK;
  if (taken || (again([&] { return fstat(fd, &st); }) == 0 && st.st_nlink == 0)) {
    if (taken) again([&] { return unlink(path.c_str()); });
    close(fd);
    return posix_error(EEXIST, fault::exists);
  }
  *handle = fd;
  return {};
}

os_error write_at(int fd, int64_t offset, const void* data, size_t size) {
  auto* bytes = static_cast<const unsigned char*>(data);
  while (size > 0) {
    const ssize_t n = again([&] { return pwrite(fd, bytes, size, offset); });
    // A write that makes no progress never will.
    if (n <= 0) return posix_error(n == 0 ? EIO : errno, fault::failed);
    bytes += n;
    size -= static_cast<size_t>(n);
    offset += n;
  }
  return {};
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
  if (again([&] { return fchown(fd, old.st_uid, old.st_gid); }) != 0) {
    if (!not_kept_here(fd, errno) && !(errno == EPERM && !may_chown)) return false;
    if (again([&] { return fchown(fd, static_cast<uid_t>(-1), old.st_gid); }) != 0 && !not_kept_here(fd, errno) &&
        !(errno == EPERM && !may_take_group(old.st_gid))) {
      return false;
    }
  }
  struct stat now;
  if (again([&] { return fstat(fd, &now); }) != 0) return false;
  mode_t mode = old.st_mode & 07777;
  if (now.st_uid != old.st_uid) mode &= 0777;
  return again([&] { return fchmod(fd, mode); }) == 0 || not_kept_here(fd, errno);
}

os_error copy_attributes(int fd, const std::string& target, bool* exists) {
  struct stat old;
  *exists = again([&] { return stat(target.c_str(), &old); }) == 0;
  // Only a file that is not there is no file: any other failure leaves
  // unknown what the new file should take from it.
  if (!*exists && errno != ENOENT) return posix_fault(fault::failed);
  if (*exists ? !keep_attributes(fd, old)
              : again([&] { return fchmod(fd, new_file_mode()); }) != 0 && !not_kept_here(fd, errno)) {
    return posix_fault(fault::failed);
  }
  return {};
}

os_error flush(int fd) {
  if (again([&] { return fsync(fd); }) != 0) return posix_fault(fault::failed);
  return {};
}

os_error close_file(int fd) {
  // (Never made again: the descriptor is gone even when close says EINTR.)
  if (close(fd) != 0 && errno != EINTR) return posix_fault(fault::failed);
  return {};
}

os_error open_directory(const std::string& dir, int* handle) {
  *handle = again([&] { return open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC); });
  if (*handle < 0) return posix_fault(fault::failed);
  return {};
}

os_error lock_directory(int handle) {
  if (again([&] { return flock(handle, LOCK_EX | LOCK_NB); }) == 0) return {};
  return posix_fault(errno == EWOULDBLOCK ? fault::held : fault::unsupported);
}

// The holders of a lock are listed in /proc/locks (as "FLOCK ... PID
// MAJOR:MINOR:INODE"), and each holder's user is that of its /proc entry.
// Where they cannot be read, no holder is taken for another user's.
bool lock_held_by_another_user(int handle) {
  struct stat dir;
  if (again([&] { return fstat(handle, &dir); }) != 0 || dir.st_uid == geteuid()) return false;
  FILE* locks = std::fopen("/proc/locks", "re");
  if (locks == nullptr) return false;
  bool another = false;
  char line[256];
  while (!another && std::fgets(line, sizeof line, locks) != nullptr) {
    char kind[16];
    long pid;
    unsigned major, minor;
    unsigned long long inode;
    if (std::sscanf(line, "%*d: %15s %*s %*s %ld %x:%x:%llu", kind, &pid, &major, &minor, &inode) != 5 ||
        std::strcmp(kind, "FLOCK") != 0 || inode != dir.st_ino || makedev(major, minor) != dir.st_dev) {
      continue;
    }
    struct stat holder;
    const std::string proc = "/proc/" + std::to_string(pid);
    another = again([&] { return stat(proc.c_str(), &holder); }) == 0 && holder.st_uid != geteuid();
  }
  std::fclose(locks);
  return another;
}

// A file system that cannot flush a directory says so, which is fine.
os_error flush_directory(int handle) {
  if (again([&] { return fsync(handle); }) == 0 || errno == EINVAL || errno == ENOSYS || errno == ENOTSUP) return {};
  return posix_fault(fault::failed);
}

void close_directory(int handle) { close(handle); }

os_error replace(const std::string& from, const std::string& to) {
  if (again([&] { return rename(from.c_str(), to.c_str()); }) != 0) return posix_fault(rename_fault(errno));
  return {};
}

// Keeps the old file aside under a second link (where there are no links,
// the file itself is moved there), then renames the new file onto the
// target; if that fails, the old file stays, or goes back.
os_error replace_keeping_old(const std::string& from, const std::string& to, const std::string& aside) {
  const bool linked = again([&] { return link(to.c_str(), aside.c_str()); }) == 0;
  if (!linked && (!no_hard_links(errno) || again([&] { return rename(to.c_str(), aside.c_str()); }) != 0)) {
    return posix_fault(fault::failed);
  }
  if (again([&] { return rename(from.c_str(), to.c_str()); }) == 0) return {};
  os_error e = posix_fault(rename_fault(errno));
  if (linked) {
    again([&] { return unlink(aside.c_str()); });
  } else if (again([&] { return rename(aside.c_str(), to.c_str()); }) != 0) {
    e.kind = fault::moved_aside;
  }
  return e;
}

// Publishes under the target's name only if nothing is there: an exclusive
// rename, which leaves nothing behind; where the system has none, a link
// and the removal of the temporary name; where the file system has no
// links either, a check and a rename, the only way left.
os_error publish_new(const std::string& from, const std::string& to) {
  const char* temp = from.c_str();
  const char* target = to.c_str();
  const auto exclusive_rename = [&] {
    return syscall(SYS_renameat2, AT_FDCWD, temp, AT_FDCWD, target, 1 /* RENAME_NOREPLACE */);
  };
  if (again(exclusive_rename) == 0) return {};
  if (errno == EEXIST) return posix_fault(fault::exists);
  if (errno != EINVAL && errno != ENOSYS && errno != ENOTSUP) return posix_fault(rename_fault(errno));
  if (again([&] { return link(temp, target); }) == 0) {
    if (again([&] { return unlink(temp); }) == 0) return {};
    // Two names for one file: take back the new one.
    const os_error e = posix_fault(fault::failed);
    again([&] { return unlink(target); });
    return e;
  }
  if (errno == EEXIST) return posix_fault(fault::exists);
  if (!no_hard_links(errno)) return posix_fault(fault::failed);
  struct stat st;
  if (again([&] { return lstat(target, &st); }) == 0) return posix_error(EEXIST, fault::exists);
  if (errno != ENOENT) return posix_fault(fault::failed);
  return replace(from, to);
}

// A regular file at `path` itself (never through a link), opened without
// waiting and locked without waiting; -1 with errno (EWOULDBLOCK when
// another program holds its lock).
int open_locked_entry(const std::string& path, struct stat* st) {
  const int fd = again([&] { return open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC); });
  if (fd < 0) return -1;
  int error = 0;
  if (again([&] { return fstat(fd, st); }) != 0) {
    error = errno;
  } else if (!S_ISREG(st->st_mode)) {
    error = EINVAL;
  } else if (again([&] { return flock(fd, LOCK_EX | LOCK_NB); }) != 0 && errno == EWOULDBLOCK) {
    error = EWOULDBLOCK;  // (a file system without locks lets every run go on)
  }
  if (error == 0) return fd;
  close(fd);
  errno = error;
  return -1;
}

int hold_kept(const std::string& aside) {
  struct stat st;
  return open_locked_entry(aside, &st);
}

os_error take_kept(const std::string& path, int* handle) {
  *handle = -1;
  struct stat entry, st, dir;
  // The name itself first: a FIFO or a device is never opened.
  if (again([&] { return lstat(path.c_str(), &entry); }) != 0) return posix_fault(fault::refused);
  if (!S_ISREG(entry.st_mode)) return posix_error(EINVAL, fault::refused);
  const uid_t me = geteuid();
  if (entry.st_uid != me) {
    if (me != 0) return posix_error(EPERM, fault::refused);
    if (entry.st_uid != 0 &&
        (again([&] { return stat(os_directory_of(path).c_str(), &dir); }) != 0 || entry.st_uid != dir.st_uid)) {
      return posix_error(EPERM, fault::refused);
    }
  }
  const int fd = open_locked_entry(path, &st);
  if (fd < 0) return posix_fault(errno == EWOULDBLOCK ? fault::held : fault::refused);
  if (st.st_dev != entry.st_dev || st.st_ino != entry.st_ino || st.st_uid != entry.st_uid) {
    close(fd);
    return posix_error(EAGAIN, fault::refused);  // another file came under the name meanwhile
  }
  *handle = fd;
  return {};
}

bool same_entry(const std::string& a, const std::string& b) {
  struct stat sa, sb;
  return again([&] { return lstat(a.c_str(), &sa); }) == 0 && again([&] { return lstat(b.c_str(), &sb); }) == 0 &&
         S_ISREG(sa.st_mode) && S_ISREG(sb.st_mode) && sa.st_dev == sb.st_dev && sa.st_ino == sb.st_ino &&
         sa.st_nlink >= 2;
}

// Safe in a signal handler: a rename and an unlink, made again on EINTR.
os_error move_back(const char* aside, const char* to) {
  if (again([&] { return rename(aside, to); }) != 0) return posix_fault(fault::failed);
  return {};
}

os_error remove_file(const char* path) {
  if (again([&] { return unlink(path); }) != 0) return posix_fault(fault::failed);
  return {};
}

uint64_t random_bits() {
  uint64_t bits = 0;
  if (again([&] { return getrandom(&bits, sizeof bits, GRND_NONBLOCK); }) != sizeof bits) {
    timespec now;
    clock_gettime(CLOCK_MONOTONIC, &now);
    bits = static_cast<uint64_t>(now.tv_nsec) * 6364136223846793005u ^ static_cast<uint64_t>(getpid()) << 32;
  }
  return bits;
}

std::vector<std::string> list_directory(const std::string& dir) {
  std::vector<std::string> names;
  DIR* d = opendir(dir.c_str());
  if (d == nullptr) return names;
  while (const dirent* e = readdir(d)) names.emplace_back(e->d_name);
  closedir(d);
  return names;
}

// A leftover is removed only once its lock is ours, and only if the name
// still holds the file locked. Only a regular file is opened at all (a
// device of that name is never touched).
bool remove_if_unused(const std::string& path) {
  struct stat first;
  if (again([&] { return lstat(path.c_str(), &first); }) != 0 || !S_ISREG(first.st_mode)) return false;
  const int fd = again([&] { return open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC); });
  if (fd < 0) return false;
  struct stat held, named;
  bool removed = false;
  if (again([&] { return flock(fd, LOCK_EX | LOCK_NB); }) == 0 && again([&] { return fstat(fd, &held); }) == 0 &&
      S_ISREG(held.st_mode) && again([&] { return lstat(path.c_str(), &named); }) == 0 &&
      held.st_dev == named.st_dev && held.st_ino == named.st_ino) {
    removed = again([&] { return unlink(path.c_str()); }) == 0;
  }
  close(fd);
  return removed;
}

void sleep_ms(unsigned ms) {
  timespec t = {static_cast<time_t>(ms / 1000), static_cast<long>(ms % 1000) * 1000000L};
  while (nanosleep(&t, &t) != 0 && errno == EINTR) {
  }
}

constexpr os_primitives kPosix = {
    .resolve = resolve,
    .create_exclusive = create_exclusive,
    .write = write_at,
    .copy_attributes = copy_attributes,
    .flush = flush,
    .close = close_file,
    .close_before_publish = false,
    .open_directory = open_directory,
    .lock_directory = lock_directory,
    .lock_held_by_another_user = lock_held_by_another_user,
    .flush_directory = flush_directory,
    .close_directory = close_directory,
    .replace = replace,
    .replace_keeping_old = replace_keeping_old,
    .publish_new = publish_new,
    .hold_kept = hold_kept,
    .take_kept = take_kept,
    .same_entry = same_entry,
    .move_back = move_back,
    .remove = remove_file,
    .identity = os_file_id,
    .random_bits = random_bits,
    .hold_interrupts = hold_interrupts,
    .release_interrupts = release_interrupts,
    .list_directory = list_directory,
    .remove_if_unused = remove_if_unused,
    .sleep_ms = sleep_ms,
};

}  // namespace

const os_primitives& os_system_primitives() { return kPosix; }

// --- Copies into an output -----------------------------------------------

bool os_output_clone(os_output& out, int from) {
  return again([&] { return ioctl(out.fd, FICLONE, from); }) == 0;
}

os_status os_output_copy(os_output& out, int from, int64_t at, int64_t* end) {
  if (again([&] { return lseek(out.fd, at, SEEK_SET); }) < 0) {
    out.error = posix_fault(fault::failed);
    return os_status::write_failed;
  }
  // A plain block copy, written back to the device as it goes, a few
  // megabytes behind, so that the flush at the end finds little left to
  // write. (Measured here, the kernel's copy_file_range followed by the
  // flush is slower than this.)
  constexpr int64_t kWriteBehind = 8 << 20;
  int64_t written = at, started = at;
  static unsigned char block[256 * 1024];
  for (;;) {
    const int64_t n = os_read(from, block, sizeof block);
    if (n < 0) {
      out.error = posix_fault(fault::failed);
      return os_status::read_failed;
    }
    if (n == 0) break;
    size_t left = static_cast<size_t>(n);
    for (const unsigned char* p = block; left > 0;) {
      const ssize_t w = again([&] { return write(out.fd, p, left); });
      if (w <= 0) {
        out.error = posix_error(w == 0 ? EIO : errno, fault::failed);  // no progress now is none ever
        return os_status::write_failed;
      }
      p += w;
      left -= static_cast<size_t>(w);
    }
    written += n;
    if (written - started >= kWriteBehind) {
      sync_file_range(out.fd, started, written - started, SYNC_FILE_RANGE_WRITE);
      started = written;
    }
  }
  *end = written;
  return os_status::ok;
}
