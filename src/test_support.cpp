/*
 * Supplies the tests with scratch directories, whole-file helpers, a child process runner and the
 * expected bytes of quest files. with_set and with_details compute those bytes in memory, while
 * patched_template takes a template through the real create, copy, patch and commit steps, so that
 * tests can compare the two results. run_program prepares a forked child, reads both its pipes to
 * their end and then reaps it, all under one deadline.
 */
#include "test_support.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <thread>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>

namespace fs = std::filesystem;

scratch_dir::scratch_dir() {
  // mkdtemp replaces the six X characters in this buffer, so base holds the finished unique name
  // afterwards.
  std::string base = fs::temp_directory_path().string() + "/zelvik-test-XXXXXX";
  if (mkdtemp(base.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
  path = base;
}

// The calls take an error_code because an exception leaving a destructor would end the test
// program.
scratch_dir::~scratch_dir() {
  std::error_code ec;
  // Tests may leave read-only directories behind; open them up first.
  for (auto it = fs::recursive_directory_iterator(path, ec);
       !ec && it != fs::recursive_directory_iterator(); it.increment(ec)) {
    // Rights are added before the increment, since it is the increment that descends into this
    // directory.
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
  // Directory iteration has no defined order; sorting lets tests compare against a fixed list.
  std::sort(names.begin(), names.end());
  return names;
}

std::vector<std::string> stray_files(const std::string& dir) {
  std::vector<std::string> names;
  for (const auto& e : fs::directory_iterator(dir)) {
    std::string name = e.path().filename().string();
    if (name.rfind(".zelvik-", 0) == 0) names.push_back(name);
  }
  return names;
}

void write_file(const std::string& path, const std::string& bytes) {
  std::ofstream f(path, std::ios::binary | std::ios::trunc);
  f.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  // A failed open leaves the stream bad too, so this one check covers both opening and writing.
  if (!f) throw std::runtime_error("cannot write " + path);
}

std::string read_file(const std::string& path) {
  std::ifstream f(path, std::ios::binary);
  if (!f) throw std::runtime_error("cannot read " + path);
  std::ostringstream s;
  // An empty file sets the fail bit of s here, but s.str() still returns the empty string that is
  // wanted.
  s << f.rdbuf();
  return s.str();
}

bool file_exists(const std::string& path) {
  std::error_code ec;
  // symlink_status does not follow links, so a dangling link counts as existing. A path that
  // cannot be examined counts as missing.
  return fs::exists(fs::symlink_status(path, ec));
}

std::string with_crlf(const std::string& text) {
  std::string out;
  // A CR already in the text stays, so CR LF becomes CR CR LF.
  for (char c : text) out += c == '\n' ? std::string("\r\n") : std::string(1, c);
  return out;
}

std::string pattern_bytes(size_t size, unsigned seed) {
  std::string bytes(size, '\0');
  // The same seed gives the same bytes on each run, and a shorter pattern is the start of a longer
  // one. Unsigned arithmetic wraps, which the generator relies on.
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
  // End of file and a read error both leave the string as it was; run_program takes the unchanged
  // size as the end of the pipe.
  ssize_t n = read(fd, buf, sizeof buf);
  if (n > 0) into.append(buf, static_cast<size_t>(n));
}

run_result run_program(const std::string& program_path, const std::string& dir,
                       const std::vector<std::string>& args, const run_options& options) {
  int out_pipe[2], err_pipe[2];
  if (pipe(out_pipe) != 0 || pipe(err_pipe) != 0) throw std::runtime_error("pipe failed");
  // The exec call wants mutable, null-terminated strings and a null pointer at the end. The
  // pointers refer to program and copies, so neither may change or go away before the fork.
  std::vector<char*> argv;
  std::string program = program_path;
  argv.push_back(program.data());
  std::vector<std::string> copies(args);
  for (auto& a : copies) argv.push_back(a.data());
  argv.push_back(nullptr);
  // With the read ends closed before the fork, no process holds one, and the child's first write
  // to the pipe meets SIGPIPE or EPIPE.
  if (options.reader_gone) {
    close(out_pipe[0]);
    close(err_pipe[0]);
  }

  pid_t pid = fork();
  if (pid == 0) {
    dup2(out_pipe[1], 1);
    dup2(err_pipe[1], 2);
    if (!options.reader_gone) {
      close(out_pipe[0]);
      close(err_pipe[0]);
    }
    int null_in = open("/dev/null", O_RDONLY);
    dup2(null_in, 0);
    // Limits are set after the fork so that they bind the child and not the test runner.
    if (options.file_size_limit >= 0) {
      rlimit limit{static_cast<rlim_t>(options.file_size_limit),
                   static_cast<rlim_t>(options.file_size_limit)};
      setrlimit(RLIMIT_FSIZE, &limit);
    }
    if (options.memory_limit >= 0) {
      rlimit limit{static_cast<rlim_t>(options.memory_limit),
                   static_cast<rlim_t>(options.memory_limit)};
      setrlimit(RLIMIT_AS, &limit);
    }
    ::umask(static_cast<mode_t>(options.umask));
    // Opened before privileges drop: the build tree may lie where an
    // unprivileged user cannot reach it.
    int binary = open(argv[0], O_RDONLY | O_CLOEXEC);
    if (options.unprivileged && geteuid() == 0) {
      // The group goes first, because once the user id has dropped the process may no longer
      // change its group. _exit skips the exit handlers and stdio buffers copied from the parent.
      if (setgid(unprivileged_uid()) != 0 || setuid(unprivileged_uid()) != 0) _exit(122);
    }
    // This comes after the drop, so the unprivileged user must be able to enter dir. The binary is
    // already open, so a relative program path was resolved in the test runner's directory.
    if (chdir(dir.c_str()) != 0) _exit(120);
    // The signals a test sends take their default action, whatever the
    // test runner set.
    for (int s : {SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGPIPE}) signal(s, SIG_DFL);
    for (int fd = 0; fd <= 2; ++fd) {
      // Bit fd stands for descriptor fd: a value of 5 closes 0 and 2 and leaves 1 open.
      if (options.closed_fds & (1u << fd)) close(fd);
    }
    fexecve(binary, argv.data(), environ);
    // Reached only when the exec failed. Statuses 120, 121 and 122 thus tell a failed chdir, exec
    // or privilege drop apart, provided the program under test does not use them itself.
    _exit(121);
  }
  // While the parent kept a write end open, the pipes would never report their end and the loop
  // below would run into the deadline.
  close(out_pipe[1]);
  close(err_pipe[1]);
  if (options.started) options.started(pid);
  run_result result;
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(options.timeout_ms);
  // poll skips entries with a negative descriptor, which serves both for a reader that is gone and
  // for a pipe that has ended.
  pollfd fds[2] = {{options.reader_gone ? -1 : out_pipe[0], POLLIN, 0},
                   {options.reader_gone ? -1 : err_pipe[0], POLLIN, 0}};
  int open_fds = options.reader_gone ? 0 : 2;
  while (open_fds > 0) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
    if (left.count() <= 0) {
      result.timed_out = true;
      kill(pid, SIGKILL);
      break;
    }
    // A timeout and an interrupting signal both lead back to the deadline check.
    if (poll(fds, 2, static_cast<int>(left.count())) <= 0) continue;
    for (auto& p : fds) {
      // A hang-up can arrive with bytes still in the pipe, so it is handled by reading on until a
      // read adds nothing.
      if (p.fd >= 0 && (p.revents & (POLLIN | POLLHUP))) {
        std::string& into = p.fd == out_pipe[0] ? result.out : result.err;
        size_t before = into.size();
        drain(p.fd, into);
        if (into.size() == before) {
          close(p.fd);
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
    // Closed output does not mean the child has ended, so it is polled every 2 ms until the
    // deadline. After a SIGKILL the wait may block, as the child is sure to end.
    pid_t done = waitpid(pid, &wstatus, result.timed_out ? 0 : WNOHANG);
    if (done == pid) break;
    if (std::chrono::steady_clock::now() > deadline) {
      result.timed_out = true;
      kill(pid, SIGKILL);
    } else {
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
  }
  // A child killed by SIGKILL, signal 9, gives 137.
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
  // The file is read whatever the exit status, so an out.pat left in dir by an earlier build would
  // show up here as well.
  if (file_exists(dir / "out.pat")) b.output = read_file(dir / "out.pat");
  return b;
}

void put_le(std::string& data, size_t at, uint32_t value, int bytes) {
  // Writing past the end grows the data with zeros: two bytes of 0x12345 at offset 4 of an empty
  // string give four zeros, 0x45 and 0x23. bytes may be at most 4, the width of value.
  if (data.size() < at + static_cast<size_t>(bytes)) data.resize(at + static_cast<size_t>(bytes), '\0');
  for (int i = 0; i < bytes; ++i) data[at + static_cast<size_t>(i)] = static_cast<char>(value >> (8 * i));
}

// One row per slot, 208 bytes apart. Column 0 is the start of arme, columns 1 to 5 are torse,
// gants, taille, jambes and casque, and column 6 is the items.
const int64_t kSetOffsets3[5][7] = {
    {705, 718, 730, 742, 754, 766, 788},      {913, 926, 938, 950, 962, 974, 996},
    {1121, 1134, 1146, 1158, 1170, 1182, 1204}, {1329, 1342, 1354, 1366, 1378, 1390, 1412},
    {1537, 1550, 1562, 1574, 1586, 1598, 1620}};
// The columns keep the same meaning although jambes and casque come before torse in this layout.
// Slots are 154 bytes apart: items from 1690 end at 1770, and the next slot starts at 1773.
const int64_t kSetOffsetsU[5][7] = {
    {1619, 1656, 1668, 1680, 1632, 1644, 1690}, {1773, 1810, 1822, 1834, 1786, 1798, 1844},
    {1927, 1964, 1976, 1988, 1940, 1952, 1998}, {2081, 2118, 2130, 2142, 2094, 2106, 2152},
    {2235, 2272, 2284, 2296, 2248, 2260, 2306}};

set_record sample_set(int k, int items) {
  set_record r;
  init_set(r);
  // Values tell slot, piece and index apart, so swapped fields show up: with k = 2, gants[0] is
  // 2000 + 100 + 0 + 1 = 2101. The pieces stand in the column order of the offset tables.
  int32_t* pieces[] = {r.torse, r.gants, r.taille, r.jambes, r.casque};
  for (int p = 0; p < 5; ++p)
    for (int i = 0; i < 5; ++i) pieces[p][i] = 1000 * k + 100 * p + i + 1;
  for (int i = 0; i < 6; ++i) r.arme[i] = 7000 * k + i + 1;
  for (int i = 0; i < items; ++i) r.objets[i] = {300 * k + i, 10 * k + i};
  r.nb_objets = items;
  return r;
}

std::string with_set(std::string bytes, const int64_t (&at)[7], const set_record& r) {
  // arme[0] has a single byte, which puts the five two-byte values after it at at[0] + 1, + 3 and
  // so on up to + 9.
  put_le(bytes, static_cast<size_t>(at[0]), static_cast<uint32_t>(r.arme[0]), 1);
  for (int i = 1; i < 6; ++i)
    put_le(bytes, static_cast<size_t>(at[0] + 1 + 2 * (i - 1)), static_cast<uint32_t>(r.arme[i]), 2);
  const int32_t* pieces[] = {r.torse, r.gants, r.taille, r.jambes, r.casque};
  for (int p = 0; p < 5; ++p)
    for (int i = 0; i < 5; ++i)
      put_le(bytes, static_cast<size_t>(at[1 + p] + 2 * i), static_cast<uint32_t>(pieces[p][i]), 2);
  // Each item is an id and a qty of two bytes each. A count of zero or less writes nothing.
  for (int i = 0; i < r.nb_objets; ++i) {
    put_le(bytes, static_cast<size_t>(at[6] + 4 * i), static_cast<uint32_t>(r.objets[i].id), 2);
    put_le(bytes, static_cast<size_t>(at[6] + 4 * i + 2), static_cast<uint32_t>(r.objets[i].qty), 2);
  }
  return bytes;
}


std::string with_details(std::string bytes, game g, const quest_record& r) {
  const bool p3 = g == game::mhp3rd;
  // CRs are dropped from the whole fixed-size field, then zeros restore its length, so the text
  // moves up and the freed tail is cleared.
  std::string description(r.description, sizeof r.description);
  description.erase(std::remove(description.begin(), description.end(), '\r'), description.end());
  description.resize(sizeof r.description, '\0');
  auto text = [&bytes](size_t at, const char* field, size_t size) {
    // The full width is copied, zeros included, so no template text survives behind a shorter
    // string.
    if (bytes.size() < at + size) bytes.resize(at + size, '\0');
    bytes.replace(at, size, field, size);
  };
  put_le(bytes, p3 ? 182 : 106, static_cast<uint32_t>(r.etoiles), 1);
  // Keep win before fail: in the mhp3rd layout win covers 260 to 293 and fail starts at 292, so
  // the later write decides the two shared bytes.
  text(p3 ? 260 : 476, r.win, 34);
  text(p3 ? 292 : 512, r.fail, 30);
  text(p3 ? 328 : 544, description.data(), 250);
  text(p3 ? 580 : 794, r.pmonstre, 18);
  text(p3 ? 600 : 816, r.client, 18);
  put_le(bytes, p3 ? 168 : 96, static_cast<uint32_t>(r.temps), 3);
  put_le(bytes, p3 ? 196 : 116, r.monstre, 1);
  put_le(bytes, p3 ? 212 : 128, r.monstre, 1);
  text(p3 ? 224 : 442, r.title, 30);
  put_le(bytes, p3 ? 2028 : 3100, r.monstre, 1);
  put_le(bytes, p3 ? 2124 : 2988, r.monstre, 1);
  return bytes;
}

std::string with_details_cleared(std::string bytes, game g) {
  quest_record zero;
  init_quest(zero);
  return with_details(std::move(bytes), g, zero);
}

std::string patched_template(const std::string& tpl, const std::function<void(quest_file&)>& patch) {
  scratch_dir dir;
  write_file(dir / "tpl", tpl);
  quest_file q;
  if (quest_create(q, (dir / "out").c_str()) != quest_status::ok) throw std::runtime_error("quest_create");
  int fd = open((dir / "tpl").c_str(), O_RDONLY);
  const quest_status copied = quest_copy_template(q, fd);
  if (copied != quest_status::ok) throw std::runtime_error("quest_copy_template");
  patch(q);
  const quest_status committed = quest_commit(q);
  // Closed before the status is checked, so a failed commit does not leak the descriptor.
  close(fd);
  if (committed != quest_status::ok) throw std::runtime_error("quest_commit");
  // The content is read into the return value before dir's destructor removes the file.
  return read_file(dir / "out");
}
