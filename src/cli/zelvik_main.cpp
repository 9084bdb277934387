// zelvik: builds a custom training quest file for MHP3rd (-3) or MHFU (-U)
// from a template, a set file and a details file. Option letters act in
// the order written; the three paths are always argv[2] to argv[4].
#include "console.h"
#include "message_text.h"
#include "platform.h"
#include "zelvik.h"
#include "zelvik_command.h"

int main(int argc, char** argv) {
  os_console_hint_at_exit();  // a double click on Windows: say what to do, wait for a key
  return zelvik_program(os_start(argc, argv, "zelvik: out of memory\n", outcome_exit_status(outcome::out_of_memory)));
}
