// The interruption cleanup: the temporary files of the outputs being
// built, as paths written before each file is created, so that a signal
// handler (or, on Windows, the Ctrl-C handler) can remove them with
// nothing but the table's `remove`. Entries change only while the
// interruptions are held, so the handler never sees one half made, and it
// runs only between the transaction's steps, never in the middle of one.
#ifndef ZELVIK_CLEANUP_H_
#define ZELVIK_CLEANUP_H_

#include <string>

#include "primitives.h"

// Takes an entry for `path`; -1 when the path is too long or none is free.
// Both hold the interruptions of `p` while they change the entries.
int cleanup_take(const os_primitives& p, const std::string& path);
void cleanup_release(const os_primitives& p, int slot);

// Removes the file of every entry (safe in a signal handler).
void cleanup_run(const os_primitives& p);

#endif  // ZELVIK_CLEANUP_H_
