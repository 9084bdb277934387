// zelvik: builds a custom training quest file for MHP3rd (-3) or MHFU (-U)
// from a template, a set file and a details file. Option letters act in
// the order written; the three paths are always argv[2] to argv[4].
#include <csignal>
#include <cstdio>
#include <cstdlib>

#include "build_run.h"

namespace {

void print_usage() {
  std::puts("\nUsage:\n");
  std::puts("\t./zelvik [OPTION] [PAT FILE] [SET FILE] [QUEST FILE]");
  std::puts("\n\tExemple : ./zelvik -3rd Quete.pat Set.set Quete.Quete");
  std::puts("\nOptions:");
  std::puts("\n\t-h : \t Display this message");
  std::puts("\n\t-3 : \t Create custom training quest for MHP3rd");
  std::puts("\n\t-U : \t Create custom training quest for MHFU\n");
}

}  // namespace

int main(int argc, char** argv) {
  // Past a file-size limit a write must fail with a message, not kill the
  // build before it can clean up.
  std::signal(SIGXFSZ, SIG_IGN);

  for (int i = 1; i < argc; ++i) {
    const char* arg = argv[i];
    if (arg[0] != '-') continue;
    for (const char* c = arg + 1; *c != '\0'; ++c) {
      if (*c != '3' && *c != 'U') {
        print_usage();
        return 0;
      }
      if (argc < 5) {
        std::puts("Argument(s) manquant(s)");
        return -1;
      }
      int status;
      if (*c == '3') {
        std::puts("---- MHP3rd Training Quest---- \n");
        status = mhp3rd(argc, argv);
      } else {
        std::puts("---- MHFU Training Quest ----\n");
        status = mhfu(argc, argv);
      }
      if (status != 0) return status;
    }
  }
  return 0;
}
