// A failure of a call to the system, as plain data: the error number in
// its own domain (the C library's errno on POSIX, GetLastError on Windows),
// taken at the point of failure, and what it means to the output
// transaction. Each system's platform file words it (os_error_text), so a
// message names the real cause on either system.
#ifndef ZELVIK_OS_ERROR_H_
#define ZELVIK_OS_ERROR_H_

#include <string>

// `own`: a refusal of this program's own, with no system error behind it.
enum class error_domain : unsigned char { none, posix, windows, own };

// What the transaction does about a failure.
enum class fault : unsigned char {
  none,
  exists,       // a file stands where a new name was to be made
  refused,      // the path cannot take the file (no folder, not writable, a directory)
  failed,       // a read, write, flush or rename failed (a full or failing disk)
  unsupported,  // the file system cannot do this (no links, no flush)
  held,         // another program holds the file for a moment (Windows)
  moved_aside,  // a replace failed after it kept the file it replaces aside, which could not go back
};

struct os_error {
  error_domain domain = error_domain::none;
  long code = 0;
  fault kind = fault::none;
  bool ok() const { return kind == fault::none; }
};

inline os_error posix_error(int code, fault kind) { return {error_domain::posix, code, kind}; }
inline os_error windows_error(unsigned long code, fault kind) {
  return {error_domain::windows, static_cast<long>(code), kind};
}

// The program's own refusals.
constexpr long kLockedByAnotherUser = 1;  // another user's program holds the directory's lock
constexpr long kIsAFolder = 2;            // a folder where a file is read (Windows has no word of its own)
inline os_error own_error(long code, fault kind) { return {error_domain::own, code, kind}; }
inline const char* own_error_text(long code) {
  return code == kLockedByAnotherUser ? "another user's program holds its folder's lock" : "Is a folder";
}

// What an error means, in the words of its own domain.
std::string os_error_text(const os_error& error);

#endif  // ZELVIK_OS_ERROR_H_
