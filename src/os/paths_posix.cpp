// Names and directories on Linux and other POSIX systems: a path's
// directory and last part, and names compared as the file system compares
// them (byte for byte).
#include <string>

#include "platform.h"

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
