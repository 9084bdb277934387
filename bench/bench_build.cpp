// Times a full build against a copy of the same template into the same
// directory, as whole processes in alternating pairs, and reports the
// medians, the median of the per-pair ratios and the peak memory of each.
// The peer is cp, or (dd) a copy flushed to the device as a build's is.
//   bench_build ZELVIK SETS QUEST SIZE PAIRS cp|dd
// Runs in a fresh directory under the current one, removed afterwards.
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

namespace fs = std::filesystem;

struct sample {
  double seconds;
  long max_rss_kib;
};

sample run(const std::vector<std::string>& args) {
  std::vector<char*> argv;
  for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  auto start = std::chrono::steady_clock::now();
  pid_t pid = fork();
  if (pid == 0) {
    int null_fd = open("/dev/null", O_WRONLY);
    dup2(null_fd, 1);
    execvp(argv[0], argv.data());
    _exit(127);
  }
  int status;
  rusage usage{};
  wait4(pid, &status, 0, &usage);
  double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
    std::fprintf(stderr, "%s failed\n", args[0].c_str());
    std::exit(1);
  }
  return {seconds, usage.ru_maxrss};
}

double median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v.size() % 2 ? v[v.size() / 2] : (v[v.size() / 2 - 1] + v[v.size() / 2]) / 2;
}

int main(int argc, char** argv) {
  if (argc != 7 || (std::string(argv[6]) != "cp" && std::string(argv[6]) != "dd")) {
    std::fprintf(stderr, "usage: bench_build ZELVIK SETS QUEST SIZE PAIRS cp|dd\n");
    return 2;
  }
  const std::vector<std::string> peer =
      std::string(argv[6]) == "cp"
          ? std::vector<std::string>{"cp", "template/template.bin", "copy.bin"}
          : std::vector<std::string>{"dd", "if=template/template.bin", "of=copy.bin", "bs=256K", "conv=fsync",
                                     "status=none"};
  const std::string zelvik = fs::absolute(argv[1]), sets = fs::absolute(argv[2]),
                    quest = fs::absolute(argv[3]);
  const long long size = std::atoll(argv[4]);
  const int pairs = std::atoi(argv[5]);

  const fs::path dir = fs::absolute("bench-run-" + std::to_string(getpid()));
  fs::create_directories(dir / "template");
  {
    // The template: a byte pattern, written in blocks so that this
    // process stays small for the children it forks.
    std::vector<char> block(1 << 20);
    for (size_t i = 0; i < block.size(); ++i) block[i] = static_cast<char>(i % 251);
    std::FILE* f = std::fopen((dir / "template/template.bin").c_str(), "wb");
    for (long long left = size; left > 0; left -= static_cast<long long>(block.size()))
      std::fwrite(block.data(), 1, static_cast<size_t>(std::min<long long>(left, block.size())), f);
    std::fclose(f);
  }
  if (chdir(dir.c_str()) != 0) return 1;

  std::vector<double> cp_times, build_times, ratios;
  long cp_rss = 0, build_rss = 0;
  for (int i = 0; i < pairs + 1; ++i) {
    fs::remove("copy.bin");
    fs::remove("out.pat");
    sample c, b;
    if (i % 2 == 0) {
      c = run(peer);
      b = run({zelvik, "-3", "out.pat", sets, quest});
    } else {
      b = run({zelvik, "-3", "out.pat", sets, quest});
      c = run(peer);
    }
    if (i == 0) continue;  // warm-up pair
    cp_times.push_back(c.seconds);
    build_times.push_back(b.seconds);
    ratios.push_back(b.seconds / c.seconds);
    cp_rss = std::max(cp_rss, c.max_rss_kib);
    build_rss = std::max(build_rss, b.max_rss_kib);
  }
  if (chdir("..") != 0) return 1;
  fs::remove_all(dir);

  std::printf("size=%lld pairs=%d peer=%s peer_median_ms=%.3f build_median_ms=%.3f ratio_median=%.3f "
              "peer_peak_kib=%ld build_peak_kib=%ld\n",
              size, pairs, argv[6], median(cp_times) * 1e3, median(build_times) * 1e3, median(ratios), cp_rss,
              build_rss);
  return 0;
}
