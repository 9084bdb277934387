// zelvik-dump: reads a quest file back into a set file and a details file
// that zelvik builds the same quest file from, onto the same template.
#include "dump_command.h"
#include "platform.h"

int main(int argc, char** argv) { return dump_program(os_start(argc, argv, "zelvik-dump: out of memory\n", 1)); }
