/*
 * Lets a substitute table stand in for the system's.
 */
#include "primitives.h"

namespace {

// Borrowed, not copied: the table must outlive its use.
const os_primitives* g_table = nullptr;

}  // namespace

const os_primitives& os_primitives_in_use() { return g_table != nullptr ? *g_table : os_system_primitives(); }
void os_use_primitives(const os_primitives* table) { g_table = table; }
