/*
 * Keeps a small file system in memory and serves it through an os_primitives table that can be
 * made to go wrong at one chosen call. Names and open handles both lead to inode numbers, and
 * inodes lead to bytes, so a handle still reaches its file after a rename or removal. The
 * functions in the table share the state behind g_fake, and nearly all of them pass through
 * fails_here, which counts calls and decides whether this one fails or ends the run. fake_start
 * must come before any call through the table and fake_stop after the last; fake_content and
 * fake_leftovers then judge what remains.
 */
#include "fake_system.h"

#include <algorithm>
#include <cerrno>
#include <functional>
#include <iterator>

#include "cleanup.h"

namespace {

// Set only between fake_start and fake_stop. The fakes dereference it without a check, so none may
// run outside that span.
fake_system* g_fake = nullptr;

// Declared early because fails_here ends a run through die, while die needs g_table, whose
// functions call fails_here.
void die();

// Counts a call; true when it is to fail. An interrupt at a call waits
// while the interruptions are held, else ends the run there.
bool fails_here() {
  fake_system& f = *g_fake;
  // Once the run is dead every counted call fails, so code that carries on after an interrupt
  // cannot change the files.
  if (f.dead) return true;
  // Calls made by the cleanup itself are neither counted nor failed, so call numbers do not shift
  // with what the handler does.
  if (f.in_handler) return false;
  // Only one call is hit: with target_call 3, calls 1 and 2 pass, the third is hit, and later ones
  // pass unless the run died.
  if (++f.calls != f.target_call) return false;
  if (f.how != mode::interrupt) return true;
  if (f.hold_depth > 0) {
    // The call itself goes through; fake_release ends the run when the last hold is dropped.
    f.pending = true;
    return false;
  }
  die();
  return true;
}

// The error code is the same in each mode; only the fault kind tells a caller whether the file is
// held or the call failed outright.
os_error injected() {
  return posix_error(EIO, g_fake->how == mode::held ? fault::held : fault::failed);
}

// "d1/../d1" is another spelling of d1: every path is taken as d1's.
std::string canon(const std::string& path) { return path.rfind("d1/../d1", 0) == 0 ? "d1" + path.substr(8) : path; }
std::string dir_of(const std::string& path) {
  const size_t slash = path.rfind('/');
  return slash == std::string::npos ? "." : path.substr(0, slash);
}
bool known_dir(const std::string& dir) { return g_fake->dirs.count(canon(dir)) > 0; }
// kinds lists only the inodes that are something other than a regular file.
bool is_regular(int inode) { return !g_fake->kinds.count(inode); }

// Inputs: read from the file's bytes, at the handle's place; with
// `regular_only` a device is refused.
os_error fake_open_input(const std::string& given, bool regular_only, int* handle) {
  if (fails_here()) return injected();
  fake_system& f = *g_fake;
  // A link is followed one step, and its target is used as stored, so targets must be written in
  // canon's spelling.
  const std::string path = f.links.count(canon(given)) ? f.links.at(canon(given)) : canon(given);
  if (known_dir(path)) return posix_error(EISDIR, fault::refused);
  auto it = f.names.find(path);
  if (it == f.names.end()) return posix_error(ENOENT, fault::refused);
  if (!is_regular(it->second)) return posix_error(regular_only ? EINVAL : EISDIR, fault::refused);
  *handle = f.next_handle++;
  f.handles[*handle] = it->second;
  f.read_at[*handle] = 0;
  return {};
}

os_error fake_read(int handle, void* data, size_t size, size_t* got) {
  if (fails_here()) return injected();
  const std::string& b = g_fake->bytes[g_fake->handles.at(handle)];
  size_t& at = g_fake->read_at[handle];
  *got = std::min(size, b.size() - std::min(at, b.size()));
  // The inner minimum keeps the unsigned subtraction above from wrapping when the place is past
  // the end. With 6 bytes, place 4 and size 10, 2 bytes are read; the next read gets 0, which
  // means end of file.
  b.copy(static_cast<char*>(data), *got, at);
  at += *got;
  return {};
}

bool fake_write_message(int stream, std::string_view text) {
  if (fails_here()) return false;
  (stream == 1 ? g_fake->out : g_fake->err) += text;
  return true;
}

bool fake_is_character_device(const std::string& path) {
  return !fails_here() && g_fake->devices.count(canon(path)) > 0;
}
os_error fake_write_device(const std::string& path, std::string_view text) {
  if (fails_here()) return injected();
  g_fake->device_bytes[canon(path)] += text;
  return {};
}
bool fake_exists(const std::string& path) {
  return !fails_here() && (g_fake->names.count(canon(path)) > 0 || g_fake->devices.count(canon(path)) > 0);
}
// No file system of the fake copies by reference.
bool fake_clone(int, int) {
  // Called only to count the call; the result is the same whether or not it is hit.
  fails_here();
  return false;
}
void fake_write_behind(int, int64_t, int64_t) { fails_here(); }

os_error fake_resolve(const std::string& path, std::string* target, bool* exists) {
  if (fails_here()) return injected();
  if (!known_dir(dir_of(path))) return posix_error(ENOENT, fault::refused);
  *target = path;
  *exists = g_fake->names.count(canon(path)) > 0;
  return {};
}

os_error fake_create(const std::string& given, int* handle) {
  if (fails_here()) return injected();
  const std::string path = canon(given);
  fake_system& f = *g_fake;
  // Creation is exclusive: a name already taken is reported as exists and its file is left
  // untouched.
  if (f.names.count(path)) return posix_error(EEXIST, fault::exists);
  const int inode = f.next_inode++;
  f.names[path] = inode;
  f.bytes[inode] = "";
  *handle = f.next_handle++;
  f.handles[*handle] = inode;
  return {};
}

os_error fake_write(int handle, int64_t offset, const void* data, size_t size) {
  if (fails_here()) return injected();
  std::string& b = g_fake->bytes[g_fake->handles.at(handle)];
  const size_t at = static_cast<size_t>(offset);
  // Growing the string fills any gap with zero bytes: a 2-byte write at offset 4 of an empty file
  // makes it 6 bytes long, the first four zero.
  if (b.size() < at + size) b.resize(at + size);
  b.replace(at, size, static_cast<const char*>(data), size);
  return {};
}

// Attributes are not modelled; the fake only reports whether the target is there.
os_error fake_copy_attributes(int, const std::string& target, bool* exists) {
  if (fails_here()) return injected();
  *exists = g_fake->names.count(canon(target)) > 0;
  return {};
}

os_error fake_flush(int) {
  fake_system& f = *g_fake;
  // Another program's file turns up during the flush, before the failure check, so it appears even
  // when this flush fails. A name already present is not replaced.
  if (!f.appears.empty() && !f.names.count(f.appears)) {
    f.names[f.appears] = f.next_inode;
    f.bytes[f.next_inode++] = "another program's";
  }
  return fails_here() ? injected() : os_error{};
}

os_error fake_close(int handle) {
  const bool failing = fails_here();
  // dead is tested after fails_here because that call may itself have ended the run; the handles
  // then stay as they were at death.
  if (!g_fake->dead) g_fake->handles.erase(handle);  // closed even when close says it failed
  return failing ? injected() : os_error{};
}

os_error fake_open_directory(const std::string& dir, int* handle) {
  if (fails_here()) return injected();
  *handle = known_dir(dir) ? (canon(dir) == "d1" ? 1 : canon(dir) == "d2" ? 2 : 3) : -1;
  // An unknown directory yields -1 with a success result, and -1 is recorded too, so
  // fake_leftovers reports it unless it is closed.
  g_fake->open_dirs.insert(*handle);
  return {};
}

os_error fake_lock_directory(int handle) {
  if (!fails_here()) {
    // lock_busy is the number of attempts still to be turned away: at 2, two calls report held and
    // the third succeeds. A call hit by fails_here does not use one up.
    if (g_fake->lock_busy == 0) return {};
    --g_fake->lock_busy;
    return posix_error(EWOULDBLOCK, fault::held);
  }
  // Notes that d1's lock failed outright, as opposed to being held by someone else, so a test can
  // allow for work done without it.
  if (handle == 1 && g_fake->how != mode::held) g_fake->d1_unlocked = true;
  return injected();
}
bool fake_lock_of_another_user(int) { return !fails_here() && g_fake->lock_of_another_user; }
os_error fake_flush_directory(int) { return fails_here() ? injected() : os_error{}; }
void fake_close_directory(int handle) {
  fails_here();
  if (!g_fake->dead) g_fake->open_dirs.erase(handle);
}

// The uncounted rename behind the replacing and publishing calls, so each of those counts once. An
// existing target name is taken over, while the old inode's bytes stay for handles still open on
// it.
os_error move(const std::string& given_from, const std::string& given_to) {
  fake_system& f = *g_fake;
  const std::string from = canon(given_from), to = canon(given_to);
  if (!f.names.count(from)) return posix_error(ENOENT, fault::refused);
  f.names[to] = f.names[from];
  f.names.erase(from);
  return {};
}

os_error fake_replace(const std::string& from, const std::string& to) {
  if (fails_here()) return injected();
  return move(from, to);
}

os_error fake_replace_keeping_old(const std::string& from, const std::string& to, const std::string& aside) {
  if (fails_here()) return injected();
  fake_system& f = *g_fake;
  if (!f.names.count(canon(from)) || !f.names.count(canon(to))) return posix_error(ENOENT, fault::refused);
  // Counts the earlier files that are held open at this moment, leaving out kBusyHandle, and
  // records the number for each replacement that gets this far.
  int locked = 0;
  for (const auto& [name, inode] : f.names) {
    bool held = false;
    for (const auto& [h, i] : f.handles) held = held || (i == inode && h != kBusyHandle);
    locked += held && name.find("/.zelvik-earlier-") != std::string::npos;
  }
  f.kept_locked.push_back(locked);
  if (canon(to) == f.moved_aside_then_failed) {
    // The half-done outcome: the old file now stands at the aside name, nothing stands at the
    // target, and the new file keeps its temporary name. The caller has to put one of them back.
    move(to, aside);
    return windows_error(1177, fault::moved_aside);
  }
  // The old inode gets its second name before move takes over the target, or it would be left with
  // no name.
  f.names[canon(aside)] = f.names[canon(to)];
  return move(from, to);
}

os_error fake_publish_new(const std::string& from, const std::string& to) {
  if (fails_here()) return injected();
  // Lets a test make kept earlier files impossible to put back this way, while publishing other
  // names still works.
  if (g_fake->kept_names_stay && from.find("/.zelvik-earlier-") != std::string::npos) {
    return posix_error(EIO, fault::failed);
  }
  if (g_fake->names.count(canon(to))) return posix_error(EEXIST, fault::exists);
  return move(from, to);
}

// A handle on the file at the name itself, a regular file's only.
int open_entry(const std::string& path) {
  fake_system& f = *g_fake;
  auto it = f.names.find(canon(path));
  if (it == f.names.end() || !is_regular(it->second)) return -1;
  // The handle doubles as a lock: fake_take_kept and fake_remove_if_unused treat an inode with any
  // open handle as in use.
  f.handles[f.next_handle] = it->second;
  return f.next_handle++;
}

int fake_hold_kept(const std::string& aside) { return fails_here() ? -1 : open_entry(aside); }

os_error fake_take_kept(const std::string& path, int* handle) {
  *handle = -1;
  if (fails_here()) return injected();
  fake_system& f = *g_fake;
  auto it = f.names.find(canon(path));
  if (it == f.names.end() || !is_regular(it->second) || f.foreign.count(it->second)) {
    return posix_error(EPERM, fault::refused);
  }
  // Any handle on the inode blocks the taking, kBusyHandle included, which
  // fake_replace_keeping_old skips.
  for (const auto& [h, inode] : f.handles) {
    if (inode == it->second) return posix_error(EWOULDBLOCK, fault::held);
  }
  *handle = open_entry(path);
  return {};
}

bool fake_same_entry(const std::string& a, const std::string& b) {
  if (fails_here()) return false;
  fake_system& f = *g_fake;
  auto ia = f.names.find(canon(a)), ib = f.names.find(canon(b));
  if (ia == f.names.end() || ib == f.names.end() || ia->second != ib->second || !is_regular(ia->second)) return false;
  int entries = 0;
  for (const auto& [name, inode] : f.names) entries += inode == ia->second;
  // Two spellings of one name share an inode but count as one entry, so d1/x and d1/../d1/x give
  // false; two separate names for the inode are needed.
  return entries >= 2;
}

os_error fake_move_back(const char* aside, const char* to) {
  if (fails_here()) return injected();
  if (canon(to) == g_fake->move_back_fails) return posix_error(EIO, fault::failed);
  return move(aside, to);
}

os_error fake_remove(const char* given) {
  if (fails_here()) return injected();
  const std::string path = canon(given);
  // Lets a test keep earlier files from being removed, while other files still can be.
  if (g_fake->kept_files_stay && path.find("/.zelvik-earlier-") != std::string::npos) {
    return posix_error(EIO, fault::failed);
  }
  if (g_fake->names.erase(path) == 0) return posix_error(ENOENT, fault::failed);
  return {};
}

file_id fake_identity(const std::string& given) {
  if (fails_here()) return {};
  std::string path = canon(given);
  if (known_dir(path)) {
    const auto at = g_fake->dirs.find(path);
    // A directory's number is its place in dirs plus one, so identities compare only while dirs
    // stays unchanged. Devices get a different second field, which keeps their hashes apart from
    // inode numbers.
    return {true, 1, static_cast<uint64_t>(std::distance(g_fake->dirs.begin(), at)) + 1};
  }
  if (g_fake->devices.count(path)) return {true, 2, std::hash<std::string>{}(path)};
  if (g_fake->links.count(path)) path = g_fake->links[path];  // followed
  auto it = g_fake->names.find(path);
  if (it == g_fake->names.end()) return {};
  return {true, 1, static_cast<uint64_t>(it->second)};
}

uint64_t fake_random_bits() {
  // Fully determined by random_state and never counted or failed, so runs that start from the same
  // state draw the same values.
  return g_fake->random_state = g_fake->random_state * 6364136223846793005u + 1442695040888963407u;
}

void fake_hold() { ++g_fake->hold_depth; }
void fake_release() {
  // Only the outermost release can end the run: going from depth 2 to 1 does nothing, and from 1
  // to 0 delivers a waiting interrupt.
  if (--g_fake->hold_depth == 0 && g_fake->pending && !g_fake->dead) die();
}

std::vector<std::string> fake_list(const std::string& given) {
  std::vector<std::string> names;
  if (fails_here()) return names;
  const std::string dir = canon(given);
  for (const auto& [name, inode] : g_fake->names) {
    // Only direct entries are listed, without their directory: for d1, the name d1/a gives a.
    if (dir_of(name) == dir) names.push_back(name.substr(dir.size() + 1));
  }
  return names;
}

bool fake_remove_if_unused(const std::string& path) {
  if (fails_here()) return false;
  fake_system& f = *g_fake;
  auto it = f.names.find(canon(path));
  if (it == f.names.end() || !is_regular(it->second)) return false;
  for (const auto& [handle, inode] : f.handles) {
    if (inode == it->second) return false;  // its lock is held
  }
  f.names.erase(it);
  return true;
}

void fake_sleep(unsigned ms) {
  fails_here();
  // No time passes; the total is kept so that a test can check how long the code would have
  // waited.
  g_fake->slept_ms += ms;
}

// Reads close_before_publish from g_fake as the table is built, so a test must set it before
// fake_start.
os_primitives fake_table() {
  return {
      .open_input = fake_open_input,
      .read = fake_read,
      .write_message = fake_write_message,
      .is_character_device = fake_is_character_device,
      .write_device = fake_write_device,
      .exists = fake_exists,
      .resolve = fake_resolve,
      .create_exclusive = fake_create,
      .write = fake_write,
      .clone = fake_clone,
      .write_behind = fake_write_behind,
      .copy_attributes = fake_copy_attributes,
      .flush = fake_flush,
      .close = fake_close,
      .close_before_publish = g_fake->close_before_publish,
      .open_directory = fake_open_directory,
      .lock_directory = fake_lock_directory,
      .lock_held_by_another_user = fake_lock_of_another_user,
      .flush_directory = fake_flush_directory,
      .close_directory = fake_close_directory,
      .replace = fake_replace,
      .replace_keeping_old = fake_replace_keeping_old,
      .publish_new = fake_publish_new,
      .hold_kept = fake_hold_kept,
      .take_kept = fake_take_kept,
      .same_entry = fake_same_entry,
      .move_back = fake_move_back,
      .remove = fake_remove,
      .identity = fake_identity,
      .random_bits = fake_random_bits,
      .hold_interrupts = fake_hold,
      .release_interrupts = fake_release,
      .list_directory = fake_list,
      .remove_if_unused = fake_remove_if_unused,
      .sleep_ms = fake_sleep,
  };
}

// Kept at namespace scope because its address is handed to os_use_primitives and die needs it for
// the cleanup.
os_primitives g_table;

// The signal handler: the cleanup entries' files removed, then the
// process gone (nothing it does afterwards reaches the files).
void die() {
  g_fake->in_handler = true;
  cleanup_run(g_table);
  g_fake->in_handler = false;
  // Set only after the cleanup: fails_here tests dead first, so setting it earlier would make the
  // cleanup's own removals fail.
  g_fake->dead = true;
}

}  // namespace

void fake_start(fake_system& f) {
  // Must be set before fake_table, which reads through it. Only the address is kept, so f has to
  // outlive the run.
  g_fake = &f;
  g_table = fake_table();
  os_use_primitives(&g_table);
}

void fake_stop(fake_system& f) {
  // With dead set first, the removals and moves cleanup_run asks for all fail, leaving the files
  // as the run left them for the checks that follow.
  f.dead = true;
  cleanup_run(g_table);
  os_use_primitives(nullptr);
  // Cleared last, since the calls made by cleanup_run still go through it.
  g_fake = nullptr;
}

const os_primitives& fake_table_in_use() { return g_table; }

std::string fake_canon(const std::string& path) { return canon(path); }

// Stores the name as given, so it must be in canon's spelling to be found. Putting a name again
// gives it a new inode; handles on the old one keep the old bytes.
void fake_put(fake_system& f, const std::string& name, const std::string& bytes) {
  f.names[name] = f.next_inode;
  f.bytes[f.next_inode++] = bytes;
}

std::string fake_content(const fake_system& f, const std::string& name) {
  auto it = f.names.find(f.links.count(name) ? f.links.at(name) : canon(name));
  // An absent file reads as (none), which sets it apart from an empty one. It works on f alone, so
  // it can be called after fake_stop.
  return it == f.names.end() ? "(none)" : f.bytes.at(it->second);
}

// An empty result means nothing was left. The pattern matches temporary and earlier files alike;
// open handles count only if the run did not die, since a process's end closes them.
std::string fake_leftovers(const fake_system& f, bool died) {
  std::string left;
  for (const auto& [name, inode] : f.names) {
    if (name.find("/.zelvik-") != std::string::npos) left += "left " + name + " behind; ";
  }
  if (!died && !f.handles.empty()) left += "a file left open; ";
  if (!died && !f.open_dirs.empty()) left += "a directory left open; ";
  return left;
}

std::string fake_sweep_line(const std::string& what_ran, int call, mode how, const std::string& broke) {
  const char* done_to = how == mode::fail ? " failed" : how == mode::held ? " held" : " interrupted";
  return what_ran + ", call " + std::to_string(call) + done_to + ": " + broke;
}

std::string fake_sweep_report(const std::vector<std::string>& failures, int runs) {
  std::string shown = std::to_string(failures.size()) + " of " + std::to_string(runs) + " runs broke the promise:\n";
  // At most 30 failures are shown, but the count above covers them all.
  for (size_t i = 0; i < failures.size() && i < 30; ++i) shown += failures[i] + "\n";
  return shown;
}
