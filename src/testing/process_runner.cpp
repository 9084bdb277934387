/*
 * Runs the zelvik programs as child processes and returns their output and exit status, with
 * separate run_program versions for Windows and POSIX. The Windows version quotes the arguments
 * into one command line, reads each pipe on its own thread and turns line ends into LF. The POSIX
 * version sets up the child between fork and exec and serves both pipes from one poll loop. Both
 * kill a child that outlives options.timeout_ms and wait for its end before they return.
 * build_quest works on top of either.
 */
#include "process_runner.h"

#if defined(_WIN32)
#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <windows.h>
#else
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#endif

#include <chrono>
#include <filesystem>
#include <stdexcept>
#include <thread>

namespace fs = std::filesystem;

#if defined(_WIN32)
std::string zelvik_binary() { return beside_tests("zelvik.exe"); }
std::string dump_binary() { return beside_tests("zelvik-dump.exe"); }
#else
// The build has to define both macros as string literals.
std::string zelvik_binary() { return ZELVIK_BINARY; }
std::string dump_binary() { return ZELVIK_DUMP_BINARY; }
#endif

std::vector<std::string> stray_files(const std::string& dir) {
  std::vector<std::string> names;
  for (const auto& e : fs::directory_iterator(to_path(dir))) {
    // Names pass through from_path, so callers get strings of the same kind they hand to to_path.
    std::string name = from_path(e.path().filename());
    if (name.rfind(".zelvik-", 0) == 0) names.push_back(name);
  }
  return names;
}

#if defined(_WIN32)

namespace {

// One argument as CommandLineToArgvW reads it back: quoted when it holds a
// blank or a quote, backslashes doubled before a quote.
std::wstring quote_argument(const std::wstring& arg) {
  // An empty argument needs quotes too, or it would vanish from the command line and shift the
  // ones after it.
  if (!arg.empty() && arg.find_first_of(L" \t\n\v\"") == std::wstring::npos) return arg;
  std::wstring q = L"\"";
  size_t backslashes = 0;
  for (wchar_t c : arg) {
    if (c == L'\\') {
      ++backslashes;
      continue;
    }
    // Backslashes are special only before a quote. One backslash and a quote become three
    // backslashes and a quote, while the backslash in a\b stays single.
    q.append(c == L'"' ? 2 * backslashes + 1 : backslashes, L'\\');
    backslashes = 0;
    q += c;
  }
  // The closing quote follows, so trailing backslashes are doubled to keep them from escaping it.
  q.append(2 * backslashes, L'\\');
  return q + L"\"";
}

void read_all(HANDLE h, std::string* into) {
  char buffer[4096];
  DWORD n;
  while (ReadFile(h, buffer, sizeof buffer, &n, nullptr) && n > 0) into->append(buffer, n);
}

// CR LF as LF; true when some LF had no CR before it.
bool take_crlf(std::string& text) {
  bool bare = false;
  std::string lf;
  for (size_t i = 0; i < text.size(); ++i) {
    // A CR is dropped only right before an LF; a lone one stays. The test below looks at text, not
    // lf, and so still sees the dropped CR.
    if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') continue;
    if (text[i] == '\n' && (i == 0 || text[i - 1] != '\r')) bare = true;
    lf += text[i];
  }
  text = lf;
  return bare;
}

}  // namespace

run_result run_program(const std::string& program, const std::string& dir,
                       const std::vector<std::string>& args, const run_options& options) {
  SECURITY_ATTRIBUTES inherit{sizeof inherit, nullptr, TRUE};
  HANDLE out_read, out_write, err_read, err_write;
  if (!CreatePipe(&out_read, &out_write, &inherit, 0) || !CreatePipe(&err_read, &err_write, &inherit, 0)) {
    throw std::runtime_error("CreatePipe failed");
  }
  // The child inherits every inheritable handle, so the parent's read ends are taken out of that
  // set.
  SetHandleInformation(out_read, HANDLE_FLAG_INHERIT, 0);
  SetHandleInformation(err_read, HANDLE_FLAG_INHERIT, 0);
  HANDLE null_in = CreateFileW(L"NUL", GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, &inherit, OPEN_EXISTING, 0,
                               nullptr);
  std::wstring command = quote_argument(to_path(program).wstring());
  for (const std::string& a : args) command += L" " + quote_argument(to_path(a).wstring());
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  startup.dwFlags = STARTF_USESTDHANDLES;
  startup.hStdInput = null_in;
  startup.hStdOutput = out_write;
  startup.hStdError = err_write;
  PROCESS_INFORMATION process{};
  const std::wstring wide_program = to_path(program).wstring(), wide_dir = to_path(dir).wstring();
  // Wine now and then fails to start a process under load with an
  // internal error, before any of the program runs; that start is made
  // again. Any other failure is the test's.
  BOOL started = FALSE;
  for (int attempt = 0; attempt < 5; ++attempt) {
    // CreateProcessW may write into the command line buffer, so each attempt gets a fresh copy.
    std::wstring line = command;
    started = CreateProcessW(wide_program.c_str(), line.data(), nullptr, nullptr, TRUE, 0, nullptr, wide_dir.c_str(),
                             &startup, &process);
    if (started || GetLastError() != ERROR_INTERNAL_ERROR) break;
    Sleep(50);
  }
  // The parent's write ends must go, or the reader threads would wait forever for the pipes to
  // end.
  CloseHandle(out_write);
  CloseHandle(err_write);
  CloseHandle(null_in);
  if (!started) {
    const DWORD error = GetLastError();
    CloseHandle(out_read);
    CloseHandle(err_read);
    throw std::runtime_error("CreateProcessW failed for " + program + ": error " + std::to_string(error));
  }
  run_result result;
  // A reader thread for each pipe, so that neither fills while the other
  // is read.
  std::thread out_reader(read_all, out_read, &result.out);
  std::thread err_reader(read_all, err_read, &result.err);
  if (WaitForSingleObject(process.hProcess, static_cast<DWORD>(options.timeout_ms)) == WAIT_TIMEOUT) {
    result.timed_out = true;
    TerminateProcess(process.hProcess, 999);
    // Termination is asynchronous; the exit code is final only once the process has ended.
    WaitForSingleObject(process.hProcess, INFINITE);
  }
  out_reader.join();
  err_reader.join();
  // Both calls stand outside the || because it would skip the second when the first is true,
  // leaving err with its CRs.
  const bool bare_out = take_crlf(result.out), bare_err = take_crlf(result.err);
  result.bare_lf = bare_out || bare_err;
  DWORD code = 0;
  GetExitCodeProcess(process.hProcess, &code);
  // The code is unsigned, so one above 0x7fffffff, as crashes give, comes out negative. A
  // timed-out run gives 999.
  result.status = static_cast<int>(code);
  CloseHandle(process.hThread);
  CloseHandle(process.hProcess);
  CloseHandle(out_read);
  CloseHandle(err_read);
  return result;
}

#else

static void drain(int fd, std::string& into) {
  char buf[4096];
  ssize_t n = read(fd, buf, sizeof buf);
  if (n > 0) into.append(buf, static_cast<size_t>(n));
}

run_result run_program(const std::string& program_path, const std::string& dir,
                       const std::vector<std::string>& args, const run_options& options) {
  int out_pipe[2], err_pipe[2];
  // The pipes are made before the fork so that parent and child share them.
  if (pipe(out_pipe) != 0 || pipe(err_pipe) != 0) throw std::runtime_error("pipe failed");
  std::vector<char*> argv;
  std::string program = program_path;
  argv.push_back(program.data());
  std::vector<std::string> copies(args);
  for (auto& a : copies) argv.push_back(a.data());
  argv.push_back(nullptr);
  if (options.reader_gone) {
    close(out_pipe[0]);
    close(err_pipe[0]);
  }

  pid_t pid = fork();
  if (pid == 0) {
    // Descriptors 1 and 2 now lead to the pipes and stay open across the exec.
    dup2(out_pipe[1], 1);
    dup2(err_pipe[1], 2);
    if (!options.reader_gone) {
      close(out_pipe[0]);
      close(err_pipe[0]);
    }
    // Input ends at once, so a program that reads it cannot wait on the test runner's terminal.
    int null_in = open("/dev/null", O_RDONLY);
    dup2(null_in, 0);
    if (options.file_size_limit >= 0) {
      rlimit limit{static_cast<rlim_t>(options.file_size_limit),
                   static_cast<rlim_t>(options.file_size_limit)};
      setrlimit(RLIMIT_FSIZE, &limit);
    }
    if (options.memory_limit >= 0) {
      rlimit limit{static_cast<rlim_t>(options.memory_limit),
                   static_cast<rlim_t>(options.memory_limit)};
      // The limit holds across the exec, so loading the program and its libraries counts against
      // it.
      setrlimit(RLIMIT_AS, &limit);
    }
    ::umask(static_cast<mode_t>(options.umask));
    // Opened before privileges drop: the build tree may lie where an
    // unprivileged user cannot reach it.
    int binary = open(argv[0], O_RDONLY | O_CLOEXEC);
    if (options.unprivileged && geteuid() == 0) {
      if (setgid(unprivileged_uid()) != 0 || setuid(unprivileged_uid()) != 0) _exit(122);
    }
    if (chdir(dir.c_str()) != 0) _exit(120);
    // The signals a test sends take their default action, whatever the
    // test runner set.
    for (int s : {SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGPIPE}) signal(s, SIG_DFL);
    // Ignored signals stay ignored across an exec. This follows the reset above so that a signal
    // named in both ends up ignored.
    for (int s : options.ignored_signals) signal(s, SIG_IGN);
    // Done last, since a descriptor closed earlier could have its number reused by an open call.
    for (int fd = 0; fd <= 2; ++fd) {
      if (options.closed_fds & (1u << fd)) close(fd);
    }
    fexecve(binary, argv.data(), environ);
    _exit(121);
  }
  close(out_pipe[1]);
  close(err_pipe[1]);
  // Called in the parent straight after the fork and before any output is read, so a callback that
  // waits for a child with much output would stall it on a full pipe.
  if (options.started) options.started(pid);
  run_result result;
  // Reading and reaping share this deadline, so the time spent on output shortens the wait for the
  // exit.
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(options.timeout_ms);
  pollfd fds[2] = {{options.reader_gone ? -1 : out_pipe[0], POLLIN, 0},
                   {options.reader_gone ? -1 : err_pipe[0], POLLIN, 0}};
  int open_fds = options.reader_gone ? 0 : 2;
  while (open_fds > 0) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
    if (left.count() <= 0) {
      result.timed_out = true;
      kill(pid, SIGKILL);
      // Output read so far is kept; what is still in the pipes is dropped when they are closed
      // below.
      break;
    }
    if (poll(fds, 2, static_cast<int>(left.count())) <= 0) continue;
    for (auto& p : fds) {
      if (p.fd >= 0 && (p.revents & (POLLIN | POLLHUP))) {
        std::string& into = p.fd == out_pipe[0] ? result.out : result.err;
        size_t before = into.size();
        drain(p.fd, into);
        if (into.size() == before) {
          close(p.fd);
          // From here poll ignores the entry, and the closing loop below does not close the number
          // a second time.
          p.fd = -1;
          --open_fds;
        }
      }
    }
  }
  for (auto& p : fds) {
    if (p.fd >= 0) close(p.fd);
  }
  int wstatus = 0;
  for (;;) {
    pid_t done = waitpid(pid, &wstatus, result.timed_out ? 0 : WNOHANG);
    if (done == pid) break;
    // This catches a program that closes its output but keeps running; after the kill the next
    // waitpid blocks until it is reaped.
    if (std::chrono::steady_clock::now() > deadline) {
      result.timed_out = true;
      kill(pid, SIGKILL);
    } else {
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
  }
  result.status = WIFEXITED(wstatus) ? WEXITSTATUS(wstatus) : 128 + WTERMSIG(wstatus);
  // This tells a kill from an ordinary exit with the same status: SIGKILL gives status 137 and
  // signal 9, exit(137) gives 137 and 0.
  result.signal = WIFSIGNALED(wstatus) ? WTERMSIG(wstatus) : 0;
  return result;
}

unsigned unprivileged_uid() { return geteuid() == 0 ? 65534u : geteuid(); }

#endif  // _WIN32

build_result build_quest(const scratch_dir& dir, const char* flag,
                         const std::string& set_text, const std::string& details_text) {
  write_file(dir / "in.set", set_text);
  write_file(dir / "in.quest", details_text);
  build_result b;
  b.run = run_zelvik(dir.path, {flag, "out.pat", "in.set", "in.quest"});
  // A build that makes no file leaves output empty, and so does one that makes an empty file.
  if (file_exists(dir / "out.pat")) b.output = read_file(dir / "out.pat");
  return b;
}
