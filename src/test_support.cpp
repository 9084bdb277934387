#include "test_support.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>

namespace fs = std::filesystem;

scratch_dir::scratch_dir() {
  std::string base = fs::temp_directory_path().string() + "/zelvik-test-XXXXXX";
  if (mkdtemp(base.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
  path = base;
}

scratch_dir::~scratch_dir() {
  std::error_code ec;
  // Tests may leave read-only directories behind; open them up first.
  for (auto it = fs::recursive_directory_iterator(path, ec);
       !ec && it != fs::recursive_directory_iterator(); it.increment(ec)) {
    if (it->is_directory(ec)) fs::permissions(it->path(), fs::perms::owner_all, fs::perm_options::add, ec);
  }
  fs::permissions(path, fs::perms::owner_all, fs::perm_options::add, ec);
  fs::remove_all(path, ec);
}

std::vector<std::string> scratch_dir::entries() const {
  std::vector<std::string> names;
  for (const auto& e : fs::directory_iterator(path)) {
    std::string name = e.path().filename().string();
    if (name != "template") names.push_back(name);
  }
  std::sort(names.begin(), names.end());
  return names;
}

void write_file(const std::string& path, const std::string& bytes) {
  std::ofstream f(path, std::ios::binary | std::ios::trunc);
  f.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  if (!f) throw std::runtime_error("cannot write " + path);
}

std::string read_file(const std::string& path) {
  std::ifstream f(path, std::ios::binary);
  if (!f) throw std::runtime_error("cannot read " + path);
  std::ostringstream s;
  s << f.rdbuf();
  return s.str();
}

bool file_exists(const std::string& path) {
  std::error_code ec;
  return fs::exists(fs::symlink_status(path, ec));
}

std::string pattern_bytes(size_t size, unsigned seed) {
  std::string bytes(size, '\0');
  uint32_t x = seed * 2654435761u + 1;
  for (size_t i = 0; i < size; ++i) {
    x = x * 1103515245u + 12345u;
    bytes[i] = static_cast<char>(1 + (x >> 16) % 255);  // never 0
  }
  return bytes;
}

void install_templates(const scratch_dir& dir, const std::string& mhp3rd,
                       const std::string& mhfu) {
  fs::create_directories(dir / "template");
  write_file(dir / "template/template.bin", mhp3rd);
  write_file(dir / "template/template_mhfu.bin", mhfu);
}

static void drain(int fd, std::string& into) {
  char buf[4096];
  ssize_t n = read(fd, buf, sizeof buf);
  if (n > 0) into.append(buf, static_cast<size_t>(n));
}

run_result run_zelvik(const std::string& dir, const std::vector<std::string>& args,
                      const run_options& options) {
  int out_pipe[2], err_pipe[2];
  if (pipe(out_pipe) != 0 || pipe(err_pipe) != 0) throw std::runtime_error("pipe failed");
  std::vector<char*> argv;
  std::string program = ZELVIK_BINARY;
  argv.push_back(program.data());
  std::vector<std::string> copies(args);
  for (auto& a : copies) argv.push_back(a.data());
  argv.push_back(nullptr);

  pid_t pid = fork();
  if (pid == 0) {
    dup2(out_pipe[1], 1);
    dup2(err_pipe[1], 2);
    close(out_pipe[0]);
    close(err_pipe[0]);
    int null_in = open("/dev/null", O_RDONLY);
    dup2(null_in, 0);
    if (options.file_size_limit >= 0) {
      rlimit limit{static_cast<rlim_t>(options.file_size_limit),
                   static_cast<rlim_t>(options.file_size_limit)};
      setrlimit(RLIMIT_FSIZE, &limit);
    }
    ::umask(static_cast<mode_t>(options.umask));
    // Opened before privileges drop: the build tree may lie where an
    // unprivileged user cannot reach it.
    int binary = open(argv[0], O_RDONLY | O_CLOEXEC);
    if (options.unprivileged && geteuid() == 0) {
      if (setgid(unprivileged_uid()) != 0 || setuid(unprivileged_uid()) != 0) _exit(122);
    }
    if (chdir(dir.c_str()) != 0) _exit(120);
    fexecve(binary, argv.data(), environ);
    _exit(121);
  }
  close(out_pipe[1]);
  close(err_pipe[1]);
  run_result result;
  pollfd fds[2] = {{out_pipe[0], POLLIN, 0}, {err_pipe[0], POLLIN, 0}};
  int open_fds = 2;
  while (open_fds > 0) {
    if (poll(fds, 2, -1) < 0) continue;
    for (auto& p : fds) {
      if (p.fd >= 0 && (p.revents & (POLLIN | POLLHUP))) {
        size_t before = (p.fd == out_pipe[0] ? result.out : result.err).size();
        drain(p.fd, p.fd == out_pipe[0] ? result.out : result.err);
        size_t after = (p.fd == out_pipe[0] ? result.out : result.err).size();
        if (after == before) {
          close(p.fd);
          p.fd = -1;
          --open_fds;
        }
      }
    }
  }
  int wstatus = 0;
  waitpid(pid, &wstatus, 0);
  result.status = WIFEXITED(wstatus) ? WEXITSTATUS(wstatus) : 128 + WTERMSIG(wstatus);
  return result;
}

unsigned unprivileged_uid() { return geteuid() == 0 ? 65534u : geteuid(); }

build_result build_quest(const scratch_dir& dir, const char* flag,
                         const std::string& set_text, const std::string& details_text) {
  write_file(dir / "in.set", set_text);
  write_file(dir / "in.quest", details_text);
  build_result b;
  b.run = run_zelvik(dir.path, {flag, "out.pat", "in.set", "in.quest"});
  if (file_exists(dir / "out.pat")) b.output = read_file(dir / "out.pat");
  return b;
}

void put_le(std::string& data, size_t at, uint32_t value, int bytes) {
  if (data.size() < at + static_cast<size_t>(bytes)) data.resize(at + static_cast<size_t>(bytes), '\0');
  for (int i = 0; i < bytes; ++i) data[at + static_cast<size_t>(i)] = static_cast<char>(value >> (8 * i));
}
