// A terminal stays open after the program ends: nothing to do.
#include "console.h"

void os_console_hint_at_exit() {}
