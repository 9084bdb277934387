// Start-up and interruptions on Linux and other POSIX systems: the
// standard descriptors given a file, the handlers that remove the
// temporary files on every signal that ends the program, a file-size
// limit that fails a write, and running out of memory said and ended
// cleanly; and the holding of interruptions while the transaction changes
// what they would clean up.
#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <new>

#include "cleanup.h"
#include "platform.h"
#include "primitives.h"
#include "system_calls.h"

namespace os_system {

namespace {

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

}  // namespace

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

namespace {

const char* g_out_of_memory_message = "";
int g_out_of_memory_status = 1;

// Called by the allocator when memory runs out. It ends the process here,
// rather than throwing: under a tight limit the runtime may not have the
// memory to throw.
void on_out_of_memory() {
  hold_interrupts();
  cleanup_run(os_system_primitives());
  write_message(2, g_out_of_memory_message);
  _exit(g_out_of_memory_status);
}

}  // namespace

}  // namespace os_system

using namespace os_system;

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
