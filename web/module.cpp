/* The editor's WebAssembly module holds the core's C functions
 * (zelvik_api.h), which the link exports; it adds nothing of its own. */
#include "zelvik.h"
