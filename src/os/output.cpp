#include "output.h"

#include <algorithm>
#include <cerrno>
#include <vector>

#include "cleanup.h"
#include "platform.h"
#include "primitives.h"

namespace {

constexpr char kTempPrefix[] = ".zelvik-";
constexpr size_t kTempLetters = 6;
constexpr char kEarlierPrefix[] = ".zelvik-earlier-";
// The name a kept file takes when the run that kept it cannot remove it.
constexpr char kUnremovedPrefix[] = ".zelvik-unremoved-";

// How long a commit waits quietly for another run to let go of a
// directory's lock before it says that it waits, how often it looks, and
// how long it waits for another user's program in a directory that is
// not its own before it stops.
constexpr unsigned kQuietWaitMs = 3000;
constexpr unsigned kLockPollMs = 50;
constexpr unsigned kForeignLockLimitMs = 20000;

std::string random_letters(const os_primitives& p) {
  static const char kLetters[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
  uint64_t bits = p.random_bits();
  std::string s;
  for (size_t i = 0; i < kTempLetters; ++i, bits /= 62) s += kLetters[bits % 62];
  return s;
}

// The path of `target` up to its name: where files beside it are made.
std::string beside(const std::string& target) {
  return target.substr(0, target.size() - os_base_name(target).size());
}

// A name a temporary file of this program has: the prefix and six letters
// or digits. (The earlier files kept aside have a longer name.)
bool is_temporary_name(const std::string& name) {
  const size_t prefix = sizeof kTempPrefix - 1;
  if (name.size() != prefix + kTempLetters || name.compare(0, prefix, kTempPrefix) != 0) return false;
  return std::all_of(name.begin() + prefix, name.end(), [](char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9');
  });
}

// The name of an earlier file kept aside: the prefix, six letters and,
// where the name can hold it, the name of the output it was, so that
// whoever finds it knows what it holds.
std::string earlier_name(const os_primitives& p, const std::string& output) {
  constexpr size_t kLongestName = 255;
  std::string name = kEarlierPrefix + random_letters(p);
  if (name.size() + 1 + output.size() <= kLongestName) name += "-" + output;
  return name;
}

os_status status_of(const os_error& e) {
  switch (e.kind) {
    case fault::none:
      return os_status::ok;
    case fault::exists:
      return os_status::exists;
    case fault::refused:
      return os_status::cannot_create;
    default:
      return os_status::write_failed;
  }
}

os_status fail(os_output& out, const os_error& e) {
  out.error = e;
  return status_of(e);
}

// A directory the commit flushes, opened before any output is published.
struct open_directory {
  std::string path;
  file_id id;
  int handle = -1;
};

// Whether a kept file's name says it held one of this program's own
// files, which no output is.
bool is_own_name(const std::string& name) {
  return is_temporary_name(name) || name.rfind(kEarlierPrefix, 0) == 0 || name.rfind(kUnremovedPrefix, 0) == 0;
}

// Settles the earlier files that stopped runs kept aside in directory
// `dir` (the outputs' own, by `dir_of`, index `at`), looked at while no
// other run can publish there (so none is one that a running commit still
// needs). Only a file that is certainly a stopped run's is touched: a
// regular file of this user, whose lock is free. Where what to do is
// certain it is done: one that is another entry of its output's file goes,
// as its content stands under that name; one whose output is missing goes
// back there. Any other stays, and is noted in the run's first output
// there, as is every one put back, for the caller to say: one whose output
// this run writes among them, since only the player can tell which
// content to keep.
void settle_earlier_files(const os_primitives& p, const std::vector<open_directory>& dirs, size_t at,
                          os_output* const* outs, const size_t* dir_of, size_t count) {
  const open_directory& dir = dirs[at];
  os_output* first = nullptr;
  for (size_t i = count; i-- > 0;) {
    if (dir_of[i] == at) first = outs[i];
  }
  const std::string prefix = beside(first->target);
  std::vector<std::string> names = p.list_directory(dir.path);
  std::sort(names.begin(), names.end());  // said in one order on every system
  for (const std::string& name : names) {
    if (name.rfind(kEarlierPrefix, 0) != 0 && name.rfind(kUnremovedPrefix, 0) != 0) continue;
    const std::string kept = prefix + name;
    const std::string output = os_earlier_output_name(kept);
    int handle = -1;
    if (!p.take_kept(kept, &handle).ok()) {
      first->not_kept_aside.push_back(kept);
      continue;
    }
    // (An output in a directory whose identity is unknown may be here.)
    bool written_now = false;
    for (size_t i = 0; i < count; ++i) {
      written_now = written_now || ((dir_of[i] == at || !dirs[dir_of[i]].id.valid) &&
                                    os_same_name(os_base_name(outs[i]->target), output));
    }
    bool settled = false;
    if (!os_kept_unremoved(kept) && !output.empty() && !is_own_name(output) && !written_now) {
      if (p.same_entry(kept, prefix + output)) {
        settled = p.remove(kept.c_str()).ok();
      } else if (p.publish_new(kept, prefix + output).ok()) {
        first->put_back.push_back(kept);
        settled = true;
      }
    }
    p.close(handle);
    if (!settled) (is_own_name(output) ? first->not_kept_aside : first->found_earlier).push_back(kept);
  }
}

// Takes a directory's lock, waiting for another run to let it go: quietly
// at first, then said once. Another user's program in a directory that
// is not this user's is waited for only so long.
os_error lock_directory(const os_primitives& p, const os_session& session, const open_directory& dir) {
  bool said = false;
  for (unsigned waited = 0;; waited += kLockPollMs) {
    const os_error e = p.lock_directory(dir.handle);
    if (e.kind != fault::held) return e;
    if (waited >= kQuietWaitMs && !said && session.on_waiting != nullptr) session.on_waiting(dir.path);
    said = said || waited >= kQuietWaitMs;
    if (waited >= kForeignLockLimitMs && p.lock_held_by_another_user(dir.handle)) {
      return own_error(kLockedByAnotherUser, fault::refused);
    }
    p.sleep_ms(kLockPollMs);
  }
}

// Another program holding a file for a moment (an emulator, a virus
// scanner, on Windows) usually lets go soon: a publish is tried again for
// a short while, as Git for Windows does, before giving up.
constexpr unsigned kRetryDelaysMs[] = {0, 10, 20, 50, 100, 200, 400, 800};

os_error publish_one(const os_primitives& p, os_output& o, bool replace, bool keep) {
  os_error e;
  for (unsigned delay : kRetryDelaysMs) {
    if (delay != 0) p.sleep_ms(delay);
    if (o.existed && keep) {
      o.aside = beside(o.target) + earlier_name(p, os_base_name(o.target));
      e = p.replace_keeping_old(o.temp_path, o.target, o.aside);
      // A replace that failed once it had kept the earlier file aside, and
      // could not put it back (Windows' ReplaceFile, error 1177, where
      // another name holds the output's): the output says where it is.
      if (e.kind == fault::moved_aside) o.earlier = o.aside;
      if (!e.ok()) o.aside.clear();
      if (e.ok()) o.aside_fd = p.hold_kept(o.aside);
    } else if (o.existed || replace) {
      e = p.replace(o.temp_path, o.target);
    } else {
      e = p.publish_new(o.temp_path, o.target);
    }
    if (e.kind != fault::held || !o.earlier.empty()) break;
  }
  return e;
}

void let_go_of_kept(const os_primitives& p, os_output& o) {
  if (o.aside_fd >= 0) p.close(o.aside_fd);
  o.aside_fd = -1;
}

// Removes the earlier file kept aside once every output stands. A removal
// that fails is tried once more; a file that still cannot go stays, under
// a name that says that its run could not remove it where it can take
// one, and the output notes where it is and why.
void remove_kept(const os_primitives& p, os_output& o) {
  if (o.aside.empty()) return;
  let_go_of_kept(p, o);
  os_error e = p.remove(o.aside.c_str());
  if (!e.ok()) e = p.remove(o.aside.c_str());
  if (!e.ok()) {
    const std::string name = os_base_name(o.aside);
    const std::string renamed = beside(o.aside) + kUnremovedPrefix + name.substr(sizeof kEarlierPrefix - 1);
    o.unremoved = p.publish_new(o.aside, renamed).ok() ? renamed : o.aside;
    o.unremoved_error = e;
  }
  o.aside.clear();
}

// Takes back a publish: the earlier file back at the target, or the name
// the publish made removed. What cannot be taken back is said in the
// output (`is_new`, `earlier`).
void undo(const os_primitives& p, os_output& o) {
  const os_error e = o.aside.empty() ? p.remove(o.target.c_str()) : p.move_back(o.aside.c_str(), o.target.c_str());
  o.is_new = !e.ok();
  if (!e.ok()) o.earlier = o.aside;
  o.aside.clear();
  let_go_of_kept(p, o);
}


// --- The phases of a commit --------------------------------------------

// The directories of a commit, each once, as the file system knows it
// (however the paths spell it), and each output's among them.
struct commit_directories {
  std::vector<open_directory> list;
  std::vector<size_t> of;  // per output
  // The output that a failure of directory `k` is said in: its last.
  size_t output_in(size_t k) const {
    size_t last = 0;
    for (size_t i = 0; i < of.size(); ++i) {
      if (of[i] == k) last = i;
    }
    return last;
  }
};

// Each directory once, in one order for every run (by identity), so that
// two runs never wait for each other.
commit_directories directories_of(const os_primitives& p, os_output* const* outs, size_t count) {
  commit_directories dirs;
  std::vector<file_id> ids(count);
  for (size_t i = 0; i < count; ++i) {
    const std::string path = os_directory_of(outs[i]->target);
    ids[i] = p.identity(path);
    const bool seen = std::any_of(dirs.list.begin(), dirs.list.end(), [&](const open_directory& d) {
      return same_file(d.id, ids[i]) || d.path == path;
    });
    if (!seen) dirs.list.push_back({path, ids[i], -1});
  }
  std::sort(dirs.list.begin(), dirs.list.end(), [](const open_directory& a, const open_directory& b) {
    return a.id.device != b.id.device ? a.id.device < b.id.device : a.id.inode < b.id.inode;
  });
  dirs.of.resize(count);
  for (size_t i = 0; i < count; ++i) {
    const std::string path = os_directory_of(outs[i]->target);
    for (size_t k = dirs.list.size(); k-- > 0;) {
      if (same_file(dirs.list[k].id, ids[i]) || dirs.list[k].path == path) dirs.of[i] = k;
    }
  }
  return dirs;
}

void close_directories(const os_primitives& p, commit_directories& dirs) {
  for (open_directory& d : dirs.list) {
    if (d.handle >= 0) p.close_directory(d.handle);
    d.handle = -1;
  }
}

// Opens each directory and takes its lock against another run onto the
// same outputs, before anything is looked at or published, and settles
// the earlier files that stopped runs kept aside there. Where locks
// cannot be had, runs go on unlocked; a directory whose identity is
// unknown is not locked, as it may be another's twin. Only a locked
// directory's earlier files are settled: elsewhere one may be another
// run's, in the middle of its commit.
os_status open_and_lock(const os_primitives& p, const os_session& session, commit_directories& dirs,
                        os_output* const* outs, size_t count, size_t* failed) {
  for (size_t k = 0; k < dirs.list.size(); ++k) {
    open_directory& d = dirs.list[k];
    if (os_error e = p.open_directory(d.path, &d.handle); !e.ok()) {
      d.handle = -1;
      *failed = dirs.output_in(k);
      return fail(*outs[*failed], e);
    }
    if (!d.id.valid) continue;
    const os_error e = lock_directory(p, session, d);
    if (e.domain == error_domain::own) {
      *failed = dirs.output_in(k);
      return fail(*outs[*failed], e);
    }
    if (e.ok()) settle_earlier_files(p, dirs.list, k, outs, dirs.of.data(), count);
  }
  return os_status::ok;
}

// Every new file complete and on the device before any is published,
// taking what the file it replaces has as that file stands once no other
// run can change it.
os_status complete_new_files(const os_primitives& p, os_output* const* outs, size_t count, bool replace,
                             size_t* failed) {
  for (size_t i = 0; i < count; ++i) {
    os_output& o = *outs[i];
    *failed = i;
    os_error e = p.copy_attributes(o.fd, o.target, &o.existed);
    if (e.ok() && o.existed && !replace) e = posix_error(EEXIST, fault::exists);
    if (e.ok()) e = p.flush(o.fd);
    if (e.ok() && p.close_before_publish) {
      const int fd = o.fd;
      o.fd = -1;
      e = p.close(fd);
    }
    if (!e.ok()) return fail(o, e);
  }
  return os_status::ok;
}

// Publishes the outputs one by one, with interruptions held, each earlier
// file kept aside while a later output may still fail (when there are
// several); a failure takes back those already published. Once every
// output stands the run completes as a success, whatever comes now: the
// interruptions stay held (in the session) until it begins another
// output. So they do after an undo that failed, so that what could not be
// put back is said before an interruption may end the run.
os_status publish_all(const os_primitives& p, os_session& session, commit_directories& dirs,
                      os_output* const* outs, size_t count, bool replace, size_t* failed) {
  const bool keep = count > 1;
  p.hold_interrupts();
  for (size_t i = 0; i < count; ++i) {
    os_output& o = *outs[i];
    const os_error e = publish_one(p, o, replace, keep);
    if (e.ok()) {
      o.is_new = true;
      continue;
    }
    bool undone = o.earlier.empty();
    for (size_t j = i; j-- > 0;) {
      undo(p, *outs[j]);
      undone = undone && !outs[j]->is_new;
    }
    for (const open_directory& d : dirs.list) p.flush_directory(d.handle);
    close_directories(p, dirs);
    if (undone) {
      p.release_interrupts();
    } else {
      ++session.holds;
    }
    *failed = i;
    return fail(o, e);
  }
  ++session.holds;
  return os_status::ok;
}

// The new files, now published: no longer temporary files to remove.
void let_go_of_temporaries(const os_primitives& p, os_output* const* outs, size_t count) {
  for (size_t i = 0; i < count; ++i) {
    os_output& o = *outs[i];
    cleanup_release(p, o.cleanup_slot);
    o.cleanup_slot = -1;
    o.temp_path.clear();
    if (o.fd >= 0) p.close(o.fd);
    o.fd = -1;
  }
}

// Each directory flushed once, after every output stands; the first
// failure is said, in its directory's last output.
os_status flush_directories(const os_primitives& p, const commit_directories& dirs, os_output* const* outs,
                            size_t* failed) {
  os_status status = os_status::ok;
  for (size_t k = 0; k < dirs.list.size(); ++k) {
    if (os_error e = p.flush_directory(dirs.list[k].handle); !e.ok() && status == os_status::ok) {
      *failed = dirs.output_in(k);
      status = fail(*outs[*failed], e);
    }
  }
  return status;
}

}  // namespace

std::string os_earlier_output_name(const std::string& kept) {
  const std::string name = os_base_name(kept);
  const size_t prefix = os_kept_unremoved(kept) ? sizeof kUnremovedPrefix - 1 : sizeof kEarlierPrefix - 1;
  const size_t held = prefix + kTempLetters;
  if ((name.rfind(kEarlierPrefix, 0) != 0 && prefix == sizeof kEarlierPrefix - 1) || name.size() <= held + 1 ||
      name[held] != '-') {
    return "";
  }
  const std::string output = name.substr(held + 1);
  return output == "." || output == ".." ? "" : output;
}

bool os_kept_unremoved(const std::string& kept) { return os_base_name(kept).rfind(kUnremovedPrefix, 0) == 0; }


os_status os_output_begin(os_session& session, os_output& out, const std::string& path) {
  const os_primitives& p = os_primitives_in_use();
  // The run goes on to another build: an interruption from here on
  // changes nothing that the earlier one put in place.
  for (; session.holds > 0; --session.holds) p.release_interrupts();
  bool exists = false;
  std::string target;
  if (os_error e = p.resolve(path, &target, &exists); !e.ok()) return fail(out, e);
  out.target = target;
  const std::string dir = beside(target);
  for (const std::string& name : p.list_directory(os_directory_of(target))) {
    if (is_temporary_name(name)) p.remove_if_unused(dir + name);
  }
  os_error e = posix_error(EEXIST, fault::refused);
  for (int attempt = 0; attempt < 100; ++attempt) {
    const std::string temp = dir + kTempPrefix + random_letters(p);
    // The entry and the file are made together, so that an interruption
    // never removes a file of that name that another program made.
    p.hold_interrupts();
    out.cleanup_slot = cleanup_take(p, temp);
    if (out.cleanup_slot < 0) {
      p.release_interrupts();
      return fail(out, posix_error(ENAMETOOLONG, fault::refused));
    }
    e = p.create_exclusive(temp, &out.fd);
    if (e.ok()) out.temp_path = temp;
    if (!e.ok()) {
      cleanup_release(p, out.cleanup_slot);
      out.cleanup_slot = -1;
    }
    p.release_interrupts();
    if (e.ok()) return os_status::ok;
    if (e.kind != fault::exists) break;
  }
  if (e.kind == fault::exists) e.kind = fault::refused;
  return fail(out, e);
}

bool os_output_write(os_output& out, int64_t offset, const void* data, size_t size) {
  const os_error e = os_primitives_in_use().write(out.fd, offset, data, size);
  if (!e.ok()) out.error = e;
  return e.ok();
}

bool os_output_clone(os_output& out, int from) { return os_primitives_in_use().clone(out.fd, from); }

os_status os_output_copy(os_output& out, int from, int64_t at, int64_t* end) {
  const os_primitives& p = os_primitives_in_use();
  // A plain block copy into the open file, strictly forward after its
  // patched head, written back to the device as it goes, a few megabytes
  // behind, so that the flush at the end finds little left to write.
  // (Measured on Linux, the kernel's copy_file_range followed by the flush
  // is slower than this; a system copy of the whole template onto the path
  // would not write the file start to end.)
  constexpr int64_t kWriteBehind = 8 << 20;
  std::vector<unsigned char> block(256 * 1024);
  int64_t written = at, started = at;
  for (;;) {
    size_t n = 0;
    if (os_error e = p.read(from, block.data(), block.size(), &n); !e.ok()) {
      out.error = e;
      return os_status::read_failed;
    }
    if (n == 0) break;
    if (os_error e = p.write(out.fd, written, block.data(), n); !e.ok()) {
      out.error = e;
      return os_status::write_failed;
    }
    written += static_cast<int64_t>(n);
    if (written - started >= kWriteBehind) {
      p.write_behind(out.fd, started, written - started);
      started = written;
    }
  }
  *end = written;
  return os_status::ok;
}

os_status os_outputs_commit(os_session& session, os_output* const* outs, size_t count, bool replace,
                            size_t* failed) {
  const os_primitives& p = os_primitives_in_use();
  for (size_t i = 0; i < count; ++i) outs[i]->is_new = false;
  *failed = 0;
  commit_directories dirs = directories_of(p, outs, count);
  os_status status = open_and_lock(p, session, dirs, outs, count, failed);
  if (status == os_status::ok) status = complete_new_files(p, outs, count, replace, failed);
  if (status == os_status::ok) status = publish_all(p, session, dirs, outs, count, replace, failed);
  if (status == os_status::ok) {
    let_go_of_temporaries(p, outs, count);
    // The outputs stand all the same when a kept file cannot go.
    for (size_t i = 0; i < count; ++i) remove_kept(p, *outs[i]);
    status = flush_directories(p, dirs, outs, failed);
  }
  close_directories(p, dirs);
  return status;
}

void os_output_abandon(os_output& out) {
  const os_primitives& p = os_primitives_in_use();
  p.hold_interrupts();
  if (out.fd >= 0) p.close(out.fd);
  out.fd = -1;
  // A removal that fails is tried once more; a file that still stays is
  // a leftover, which the next run beside it removes.
  if (!out.temp_path.empty() && !p.remove(out.temp_path.c_str()).ok()) p.remove(out.temp_path.c_str());
  out.temp_path.clear();
  cleanup_release(p, out.cleanup_slot);
  out.cleanup_slot = -1;
  p.release_interrupts();
}
