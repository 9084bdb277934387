// Shared plumbing of the fuzz targets: an input held in memory as a file,
// and a quest file that lives only in memory. Each target defines
// LLVMFuzzerTestOneInput; under libFuzzer that is the whole target, and
// replay_main.cpp runs the same function over saved inputs in the test
// suite.
#ifndef ZELVIK_FUZZ_TARGET_H_
#define ZELVIK_FUZZ_TARGET_H_

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include "set.h"

// A file in memory holding `data`, read from its start.
inline int memory_file(const uint8_t* data, size_t size) {
  int fd = memfd_create("zelvik-fuzz", MFD_CLOEXEC);
  if (fd < 0) std::abort();
  for (size_t done = 0; done < size;) {
    ssize_t n = write(fd, data + done, size - done);
    if (n <= 0) std::abort();
    done += static_cast<size_t>(n);
  }
  lseek(fd, 0, SEEK_SET);
  return fd;
}

// Points the quest file at an empty in-memory file; nothing is renamed.
inline void memory_quest(quest_file& q) {
  q.out.fd = memory_file(nullptr, 0);
  q.position = 0;
}

inline int64_t file_size(int fd) {
  struct stat st;
  if (fstat(fd, &st) != 0) std::abort();
  return st.st_size;
}

// The readers print "No Set" lines; keep them out of the fuzzer's output.
inline void quiet_stdout() {
  static bool done = false;
  if (done) return;
  int null_fd = open("/dev/null", O_WRONLY);
  if (null_fd < 0 || dup2(null_fd, 1) < 0) std::abort();
  close(null_fd);
  done = true;
}

// An input stream over `data` whose warnings are made, and dropped.
inline void drop_warning(std::string_view line) {
  if (line.empty() || line.back() != '\n') std::abort();
}
inline void memory_input(text_stream& in, const uint8_t* data, size_t size) {
  in.fd = memory_file(data, size);
  in.name = "input";
  in.warnings = drop_warning;
}

#endif  // ZELVIK_FUZZ_TARGET_H_
