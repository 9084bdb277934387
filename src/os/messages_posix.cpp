// Messages on Linux and other POSIX systems: a message written whole to
// standard output or standard error, never ending the program when its
// reader has gone; and the words of an error, in its own domain.
#include <signal.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "system_calls.h"

namespace os_system {

bool write_message(int stream, std::string_view text) {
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

}  // namespace os_system

std::string os_error_text(const os_error& error) {
  if (error.domain == error_domain::own) return own_error_text(error.code);
  if (error.domain == error_domain::windows) return "error " + std::to_string(error.code);
  return std::strerror(static_cast<int>(error.code));
}
