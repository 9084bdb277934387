// The output transaction, written once for every system over the table of
// primitives.h: each output is built as a temporary file beside the file
// it replaces (named .zelvik-XXXXXX, locked while it is open, removed on
// failure and on interruption), and a commit puts every output of a run in
// place, all or nothing. A commit first opens and locks each directory,
// gives each new file what the file it replaces has and flushes it, then,
// with interruptions held, publishes the outputs one by one, keeping each
// earlier file aside (as .zelvik-earlier-XXXXXX-NAME) while a later one may
// still fail, and puts them back if one does. Once every output is in
// place the run completes: interruptions stay held until the run begins
// its next output (or the process ends), the kept files go and each
// directory is flushed once. A new output first removes what killed runs left beside
// it: temporary files that no running program holds. A directory's lock
// is waited for (said once after a few seconds; another user's program in
// a directory not of this user's is waited for only so long). The earlier
// files that stopped runs kept aside are settled once their directory is
// locked, and only those that certainly are a stopped run's (a regular
// file of this user whose lock is free): put back where that is certain,
// else left and noted for the caller, as is everything else so named.
#ifndef ZELVIK_OUTPUT_H_
#define ZELVIK_OUTPUT_H_

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "os_error.h"

enum class os_status {
  ok,
  cannot_create,  // the path cannot take the file
  exists,         // publishing without replacing found a file there
  read_failed,    // the source of a copy could not be read
  write_failed,   // a write, flush or rename failed
};

struct os_output {
  std::string target;     // the file published: the path, or what it links to
  std::string temp_path;  // the temporary file, while it exists
  int fd = -1;
  int cleanup_slot = -1;  // its entry in the interruption cleanup
  os_error error;         // why it failed, from the call that failed
  bool existed = false;   // a file stood at the target when the commit began
  // After a commit: whether the new file stands at the target, and, when
  // the earlier file could not be put back, where it is now (with the
  // target then new, or, when it failed, missing).
  bool is_new = false;
  std::string earlier;
  std::string aside;  // the earlier file, kept while the commit may be undone
  int aside_fd = -1;  // its lock, held while it is kept
  // After a commit, in the first output of each directory: the earlier
  // files that stopped runs had kept aside there and that stay, for only
  // the player can tell what to keep (never removed by a run that did not
  // make them, unless another name holds the same file), and those put
  // back at their outputs, which were missing.
  std::vector<std::string> found_earlier;
  std::vector<std::string> put_back;
  // Files named as earlier files are, but not certainly a stopped run's
  // (not a regular file of this user, or in use): left as they are.
  std::vector<std::string> not_kept_aside;
  // After a commit that put every output in place: the earlier file that
  // this run kept aside and could not remove, where it stays, and why.
  std::string unremoved;
  os_error unremoved_error;
};

// The name of the output whose earlier content a kept file holds
// (.zelvik-earlier-XXXXXX-NAME, or .zelvik-unremoved-XXXXXX-NAME once the
// run that kept it could not remove it), or "" when its name does not say.
std::string os_earlier_output_name(const std::string& kept);
// Whether a kept file is one that its run could not remove (rather than
// one that a stopped run left).
bool os_kept_unremoved(const std::string& kept);

// What a run of a program carries from one commit to the next, owned by
// the run (no state of the transaction outlives it): the interruptions
// that a commit leaves held once its outputs stand (or once an undo
// failed), so that the run completes, let go when the run begins another
// output, or never, as the process ends; and what is called, once, when
// a commit has waited a few seconds for another run to let go of a
// directory's lock, with that directory (it goes on waiting).
struct os_session {
  int holds = 0;
  void (*on_waiting)(const std::string& dir) = nullptr;
};

// Checks that `path` can take a new file, removes the leftovers of killed
// runs in its directory and creates the temporary file.
os_status os_output_begin(os_session& session, os_output& out, const std::string& path);

// Makes the output, still empty, a copy of the whole of `from` by
// reference, where the file system can (btrfs, XFS). False where it
// cannot; nothing changed then.
bool os_output_clone(os_output& out, int from);

// Copies the rest of `from` (an input descriptor, from where it stands)
// into the output at `at`, strictly forward; the output's size afterwards
// goes to `end`. read_failed when `from` cannot be read.
os_status os_output_copy(os_output& out, int from, int64_t at, int64_t* end);

// Writes `size` bytes at `offset`; false with out.error on a failure.
bool os_output_write(os_output& out, int64_t offset, const void* data, size_t size);

// Puts the `count` outputs in place, all or nothing; without `replace` an
// existing file is left alone and `exists` returned. On a failure
// `*failed` is the output that failed (its `error` says why), and every
// output is as it was, but for those whose `is_new` says otherwise (an
// undo that failed). After a failure of a directory's flush alone the new
// files stand (all `is_new`).
os_status os_outputs_commit(os_session& session, os_output* const* outs, size_t count, bool replace,
                            size_t* failed);

// Closes and removes the temporary file, if any.
void os_output_abandon(os_output& out);

#endif  // ZELVIK_OUTPUT_H_
