// The handheld's memory card file systems for the tests, on Linux: a FAT16
// or exFAT image mounted through FUSE in a scratch directory, where owners
// and permission bits are not kept and links cannot be made. Mounting
// needs root, /dev/fuse and the file systems' tools; where one is missing
// the medium says why, for the test to skip.
#ifndef ZELVIK_FUSE_MEDIUM_H_
#define ZELVIK_FUSE_MEDIUM_H_

#if !defined(_WIN32)

#include <sys/mount.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "test_support.h"

inline bool have_tool(const char* name) {
  return std::system(("command -v " + std::string(name) + " >/dev/null 2>&1").c_str()) == 0;
}

// An image of `kind` ("fat16" or "exfat") mounted at `path`; unmounted,
// and its loop device freed, at the end.
struct fuse_medium {
  std::string path;
  std::string loop_device;
  std::string skip_reason;
  bool mounted = false;

  // `options` go to the exFAT driver (-o allow_other,umask=0, say).
  fuse_medium(const scratch_dir& dir, const std::string& kind, const std::string& options = "")
      : path(dir / "medium") {
    namespace fs = std::filesystem;
    if (geteuid() != 0) {
      skip_reason = "needs root to mount a FUSE file system";
      return;
    }
    if (access("/dev/fuse", R_OK | W_OK) != 0) {
      skip_reason = "needs /dev/fuse";
      return;
    }
    const bool fat = kind == "fat16";
    for (const char* tool : fat ? std::vector<const char*>{"mkfs.fat", "fusefat"}
                                : std::vector<const char*>{"mkfs.exfat", "mount.exfat-fuse", "losetup"}) {
      if (!have_tool(tool)) {
        skip_reason = std::string("needs ") + tool + " (packages dosfstools, fusefat, exfatprogs, exfat-fuse)";
        return;
      }
    }
    fs::create_directory(path);
    const std::string image = dir / "medium.img";
    const std::string quiet = " >/dev/null 2>&1";
    if (std::system(("truncate -s 32M " + image + quiet).c_str()) != 0) return;
    if (fat) {
      mounted = std::system(("mkfs.fat -F 16 " + image + quiet + " && fusefat -o rw+ " + image + " " + path +
                             quiet).c_str()) == 0;
    } else {
      if (std::system(("mkfs.exfat " + image + quiet).c_str()) != 0) return;
      std::string device = dir / "loop";
      if (std::system(("losetup -f --show " + image + " > " + device).c_str()) != 0) {
        skip_reason = "cannot attach a loop device";
        return;
      }
      loop_device = read_file(device);
      fs::remove(device);
      while (!loop_device.empty() && loop_device.back() == '\n') loop_device.pop_back();
      mounted = std::system(("mount.exfat-fuse " + options + " " + loop_device + " " + path + quiet).c_str()) == 0;
    }
    if (!mounted && skip_reason.empty()) skip_reason = "cannot mount a " + kind + " image here";
  }
  ~fuse_medium() {
    if (mounted) umount2(path.c_str(), MNT_DETACH);
    if (!loop_device.empty() && std::system(("losetup -d " + loop_device).c_str()) != 0) loop_device.clear();
  }
  fuse_medium(const fuse_medium&) = delete;
  fuse_medium& operator=(const fuse_medium&) = delete;
};

#endif  // !_WIN32

#endif  // ZELVIK_FUSE_MEDIUM_H_
