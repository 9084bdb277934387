// A fake system for the tests: a table of primitives (primitives.h) that
// keeps its files in memory and fails, answers "held by another program"
// or interrupts whichever call a test chooses, counting every call. The
// output transaction, a whole build and a whole dump run over it in the
// test process. Paths are names in the directories d1, d2 and template
// ("d1/../d1" is another spelling of d1); handles are small integers.
#ifndef ZELVIK_FAKE_SYSTEM_H_
#define ZELVIK_FAKE_SYSTEM_H_

#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "primitives.h"

enum class mode { fail, held, interrupt };

constexpr int kBusyHandle = 999;  // a handle of another program

// The files of the fake: names to inodes, inodes to bytes, open handles.
struct fake_system {
  std::map<std::string, int> names;
  std::map<int, std::string> bytes;
  std::map<int, int> handles;  // handle -> inode
  int next_inode = 100;
  int next_handle = 3;
  std::set<int> open_dirs;

  int calls = 0;
  int target_call = -1;
  mode how = mode::fail;
  bool close_before_publish = false;
  int hold_depth = 0;
  bool pending = false;
  bool dead = false;
  bool in_handler = false;
  bool d1_unlocked = false;  // its lock was refused
  uint64_t random_state = 1;
  // Names that are no regular file ('d' a directory, 'p' a FIFO, 'l' a
  // link, to the name in `links`), by inode, and inodes of another user.
  std::map<int, char> kinds;
  std::map<std::string, std::string> links;
  std::set<int> foreign;
  // Another run holds the directories' lock for this many looks, and is
  // another user's; how long the run has slept.
  long lock_busy = 0;
  bool lock_of_another_user = false;
  unsigned slept_ms = 0;
  // Every removal of a kept file fails, and every rename of one.
  bool kept_files_stay = false;
  bool kept_names_stay = false;
  // At each keeping aside: how many files kept aside so far are locked.
  std::vector<int> kept_locked;
  // The keeping aside of this output moves its file aside, fails, and
  // cannot put it back (Windows' ReplaceFile, error 1177); putting back
  // onto this one fails.
  std::string moved_aside_then_failed;
  std::string move_back_fails;
  // Another program makes this file once the run has looked at it.
  std::string appears;
  // The directories there are, besides d1 and d2 (d1/../d1 is d1).
  std::set<std::string> dirs = {"d1", "d2", "template"};
  // Names that are character devices, and what was written to each.
  std::set<std::string> devices;
  std::map<std::string, std::string> device_bytes;
  // Where each input handle reads next.
  std::map<int, size_t> read_at;
  // What went to standard output and standard error.
  std::string out;
  std::string err;
};

// Puts `f` in use as the system, until fake_stop.
void fake_start(fake_system& f);
// The process ends: what stays held is never delivered, and the
// interruption cleanup's files go; the system's table is in use again.
void fake_stop(fake_system& f);
// The table of the fake in use (its interruption cleanup runs over it).
const os_primitives& fake_table_in_use();

// The one spelling of a path (d1/../d1/x is d1/x).
std::string fake_canon(const std::string& path);
// A new regular file at `name` holding `bytes`.
void fake_put(fake_system& f, const std::string& name, const std::string& bytes);
// What the file at `name` holds (through a link), or "(none)".
std::string fake_content(const fake_system& f, const std::string& name);

// What a finished run left of its own: temporary files behind, and (when
// it did not die) files or directories left open; empty when nothing.
std::string fake_leftovers(const fake_system& f, bool died);
// The line a sweep gives for a run that broke its promise: the case, the
// call and what was done to it, then what broke.
std::string fake_sweep_line(const std::string& what_ran, int call, mode how, const std::string& broke);
// The sweep's check: no run broke its promise (the first 30 are shown).
std::string fake_sweep_report(const std::vector<std::string>& failures, int runs);

#endif  // ZELVIK_FAKE_SYSTEM_H_
