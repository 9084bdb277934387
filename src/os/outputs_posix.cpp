// The output transaction's calls on Linux and other POSIX systems: the
// file an output replaces, the new file made, written, cloned, given the
// old one's owner and permission bits and flushed, the directory's lock
// and flush, the renames that put a file in place or keep the old one
// aside, and the settling of leftovers. Every call that a signal can
// interrupt is made again on EINTR.
#include <dirent.h>
#include <fcntl.h>
#include <limits.h>
#include <linux/fs.h>
#include <linux/magic.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/sysmacros.h>
#include <sys/vfs.h>
#include <time.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>

#include "system_calls.h"

namespace os_system {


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

bool clone(int fd, int from) { return again([&] { return ioctl(fd, FICLONE, from); }) == 0; }

void write_behind(int fd, int64_t offset, int64_t size) { sync_file_range(fd, offset, size, SYNC_FILE_RANGE_WRITE); }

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

}  // namespace os_system
