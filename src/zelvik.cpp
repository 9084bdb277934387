// zelvik: builds a custom training quest file for MHP3rd (-3) or MHFU (-U)
// from a template, a set file and a details file. Option letters act in
// the order written; the three paths are always argv[2] to argv[4].
#include <string>
#include <vector>

#include "build_run.h"
#include "message.h"
#include "platform.h"

namespace {

void print_usage() {
  say_line("\nUsage:\n");
  say_line("\t./zelvik [OPTION] [PAT FILE] [SET FILE] [QUEST FILE]");
  say_line("\n\tExemple : ./zelvik -3rd Quete.pat Set.set Quete.Quete");
  say_line("\nOptions:");
  say_line("\n\t-h : \t Display this message");
  say_line("\n\t-3 : \t Create custom training quest for MHP3rd");
  say_line("\n\t-U : \t Create custom training quest for MHFU\n");
}

// The status as a POSIX shell shows it (-3 as 253), on every system: a
// negative exit code would slip past "if errorlevel 1" on Windows.
int exit_status(int status) { return status & 0xff; }

}  // namespace

int main(int argc, char** argv) {
  std::vector<std::string> args = os_start(argc, argv, "zelvik: out of memory\n", kStatusCannotWrite);
  std::vector<char*> utf8_argv;
  for (std::string& a : args) utf8_argv.push_back(a.data());
  utf8_argv.push_back(nullptr);
  argv = utf8_argv.data();
  argc = static_cast<int>(args.size());

  for (int i = 1; i < argc; ++i) {
    const char* arg = argv[i];
    if (arg[0] != '-') continue;
    for (const char* c = arg + 1; *c != '\0'; ++c) {
      if (*c != '3' && *c != 'U') {
        print_usage();
        return 0;
      }
      if (argc < 5) {
        say_line("Argument(s) manquant(s)");
        return exit_status(-1);
      }
      int status;
      if (*c == '3') {
        say_line("---- MHP3rd Training Quest---- \n");
        status = mhp3rd(argc, argv);
      } else {
        say_line("---- MHFU Training Quest ----\n");
        status = mhfu(argc, argv);
      }
      if (status != 0) return exit_status(status);
    }
  }
  return 0;
}
