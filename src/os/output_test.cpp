// The output transaction over a fake table of primitives that keeps its
// files in memory: every call of a build (new output, over an old one) and
// of a dump (new outputs without -f, old ones with -f, the two in one
// directory or in two) is failed in turn, answered "held by another
// program" in turn, and interrupted in turn, with the files closed after
// the publish (POSIX) and before it (Windows). Each run must be all or
// nothing: every output as it was or, once the commit has succeeded,
// every one new; nothing of the run left behind; an earlier file kept
// aside by a killed run never removed; a failure that names the output
// and the call that failed, and where an undo failed, where the earlier
// content is.
#include "output.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "cleanup.h"
#include "fake_system.h"
#include "primitives.h"

namespace {

std::string canon(const std::string& path) { return fake_canon(path); }

struct scenario {
  const char* name;
  std::vector<std::string> outputs;
  bool exist;    // the outputs stand before the run
  bool replace;  // -f, or a build
};

const scenario kScenarios[] = {
    {"build, new output", {"d1/q.pat"}, false, true},
    {"build, existing output", {"d1/q.pat"}, true, true},
    {"dump, new outputs", {"d1/s.txt", "d1/d.txt"}, false, false},
    {"dump -f, existing outputs", {"d1/s.txt", "d1/d.txt"}, true, true},
    {"dump -f, existing outputs in two directories", {"d1/s.txt", "d2/d.txt"}, true, true},
    {"dump without -f onto an existing output", {"d1/s.txt", "d1/d.txt"}, true, false},
    {"dump, one directory spelt two ways", {"d1/s.txt", "d1/../d1/d.txt"}, false, false},
    {"dump -f, one directory spelt two ways", {"d1/s.txt", "d1/../d1/d.txt"}, true, true},
};

// A leftover of a killed run, and earlier files that killed dumps kept
// aside: one whose name does not say its output; one whose output is
// missing (put back); one that is a second name of its output's file (it
// goes); one whose output stands (it stays); and one of an output the run
// writes (it stays).
constexpr char kLeftover[] = "d1/.zelvik-Zz9Zz9";
constexpr char kKeptAside[] = "d1/.zelvik-earlier-Yy8Yy8";
constexpr char kKeptOfMissing[] = "d1/.zelvik-earlier-Xx7Xx7-gone.txt";
constexpr char kKeptOfSameFile[] = "d1/.zelvik-earlier-Ww6Ww6-same.txt";
constexpr char kKeptOfStanding[] = "d1/.zelvik-earlier-Vv5Vv5-other.txt";
// A kept file that the link sym.txt points to: the only copy of its text.
constexpr char kKeptLinkedTo[] = "d1/.zelvik-earlier-Tt3Tt3-sym.txt";
// Named as kept files are, but no stopped run's: a directory, a FIFO, a
// link, another user's file, one that a running program holds, and one
// whose name says it held a temporary file. Their outputs are missing.
const std::pair<const char*, char> kPlanted[] = {
    {"d1/.zelvik-earlier-Mm6Mm6-busy.txt", 'r'},          {"d1/.zelvik-earlier-Oo8Oo8-.zelvik-Nn7Nn7", 'r'},
    {"d1/.zelvik-earlier-Pp9Pp9-link.txt", 'l'},          {"d1/.zelvik-earlier-Qq0Qq0-theirs.txt", 'r'},
    {"d1/.zelvik-earlier-Rr1Rr1-fifo.txt", 'p'},          {"d1/.zelvik-earlier-Ss2Ss2-dir.txt", 'd'},
};
// The name of the run's last output: one it writes when that is in d1,
// else one it does not write there (the name is a directory's own).
std::string last_name(const scenario& sc) { return sc.outputs.back().substr(sc.outputs.back().rfind('/') + 1); }
std::string kept_of_output(const scenario& sc) { return "d1/.zelvik-earlier-Uu4Uu4-" + last_name(sc); }
bool writes_it_in_d1(const scenario& sc) { return sc.outputs.back().rfind("d1/", 0) == 0; }

struct run_outcome {
  os_status status = os_status::ok;
  size_t failed = 0;
  std::vector<os_output> outs;
  bool died = false;  // the run was ended by an interruption
};

void set_up(fake_system& f, const scenario& sc) {
  auto put = [&](const std::string& name, const std::string& content) {
    f.names[name] = f.next_inode;
    f.bytes[f.next_inode++] = content;
  };
  put(kLeftover, "half a build");
  put(kKeptAside, "the player's earlier text");
  put(kKeptOfMissing, "gone's earlier text");
  put("d1/same.txt", "same's text");
  f.names[kKeptOfSameFile] = f.names["d1/same.txt"];
  put("d1/other.txt", "other's text");
  put(kKeptOfStanding, "other's earlier text");
  put(kept_of_output(sc), "an output's earlier text");
  put(kKeptLinkedTo, "sym's only text");
  f.names["d1/sym.txt"] = f.next_inode;
  f.kinds[f.next_inode++] = 'l';
  f.links["d1/sym.txt"] = kKeptLinkedTo;
  for (const auto& [name, kind] : kPlanted) {
    if (kind != 'r') f.kinds[f.next_inode] = kind;
    put(name, std::string("planted ") + name);
  }
  f.handles[kBusyHandle] = f.names["d1/.zelvik-earlier-Mm6Mm6-busy.txt"];
  f.foreign.insert(f.names["d1/.zelvik-earlier-Qq0Qq0-theirs.txt"]);
  if (sc.exist) {
    for (const std::string& o : sc.outputs) put(canon(o), "earlier " + o);
  }
}

void (*g_on_waiting)(const std::string& dir) = nullptr;

run_outcome run(fake_system& f, const scenario& sc) {
  os_session session;
  session.on_waiting = g_on_waiting;
  fake_start(f);
  run_outcome r;
  r.outs.resize(sc.outputs.size());
  std::vector<os_output*> ptrs;
  bool begun = true;
  for (size_t i = 0; i < sc.outputs.size() && begun; ++i) {
    const std::string text = "new " + sc.outputs[i];
    r.status = os_output_begin(session, r.outs[i], sc.outputs[i]);
    if (r.status == os_status::ok && !os_output_write(r.outs[i], 0, text.data(), text.size())) {
      r.status = os_status::write_failed;
    }
    r.failed = i;
    begun = r.status == os_status::ok;
    ptrs.push_back(&r.outs[i]);
  }
  if (begun) r.status = os_outputs_commit(session, ptrs.data(), ptrs.size(), sc.replace, &r.failed);
  for (os_output& o : r.outs) os_output_abandon(o);
  r.died = f.dead;
  fake_stop(f);
  return r;
}

std::string content(const fake_system& f, const std::string& name) { return fake_content(f, name); }

// What is wrong with the files after a run, or "" when all is well.
std::string broken_promise(const fake_system& f, const scenario& sc, const run_outcome& r) {
  std::string what;
  bool all_new = true, all_before = true;
  std::set<std::string> allowed = {kLeftover, kKeptAside};
  for (size_t i = 0; i < sc.outputs.size(); ++i) {
    const std::string& o = sc.outputs[i];
    allowed.insert(canon(o));
    const std::string now = content(f, o);
    all_new = all_new && now == "new " + o;
    const bool before = now == (sc.exist ? "earlier " + o : "(none)");
    all_before = all_before && before;
    if (!r.outs[i].earlier.empty()) {
      allowed.insert(r.outs[i].earlier);
      if (content(f, r.outs[i].earlier) != "earlier " + o) what += "the earlier content is not where it is said; ";
    }
    if (r.outs[i].is_new != (now == "new " + o) && !r.died) what += o + ": is_new is wrong; ";
  }
  const bool died = f.how == mode::interrupt && f.calls >= f.target_call && !f.pending;
  if (died) {
    if (!all_before) what += "interrupted, yet an output changed; ";
  } else if (r.status == os_status::ok) {
    if (!all_new) what += "a success with an output not new; ";
  } else {
    // Each output as it was, unless the run says it is new.
    bool said_where = true;
    for (size_t i = 0; i < sc.outputs.size(); ++i) {
      const std::string before = sc.exist ? "earlier " + sc.outputs[i] : "(none)";
      said_where = said_where && (r.outs[i].is_new || content(f, sc.outputs[i]) == before);
    }
    if (!all_before && !all_new && !said_where) what += "a failure left outputs neither as before nor new, unsaid; ";
    if (r.outs[r.failed].error.ok()) what += "a failure without its error; ";
    const bool exists_case = !sc.replace && sc.exist;
    if (f.target_call > 0 && f.how != mode::held && !exists_case && r.outs[r.failed].error.code != EIO) {
      what += "the error is not the failed call's; ";
    }
  }
  std::map<std::string, std::string> staying = {{kKeptAside, "the player's earlier text"},
                                                 {kKeptOfStanding, "other's earlier text"},
                                                 {kKeptLinkedTo, "sym's only text"}};
  for (const auto& [name, kind] : kPlanted) {
    staying[name] = std::string("planted ") + name;
    const std::string output = "d1/" + os_earlier_output_name(name);
    if (f.names.count(output)) what += "a planted " + std::string(name) + " was put back; ";
  }
  std::map<std::string, std::string> going_back = {{kKeptOfMissing, "gone's earlier text"}};
  (writes_it_in_d1(sc) ? staying : going_back)[kept_of_output(sc)] = "an output's earlier text";
  for (const auto& [kept, text] : staying) {
    if (content(f, kept) != text) what += "the earlier file " + kept + " was removed; ";
    allowed.insert(kept);
  }
  for (const auto& [kept, text] : going_back) {
    const std::string output = "d1/" + kept.substr(sizeof "d1/.zelvik-earlier-XXXXXX-" - 1);
    if (content(f, kept) != text && content(f, output) != text) what += "the earlier file " + kept + " was lost; ";
    allowed.insert({kept, output});
  }
  if (content(f, "d1/same.txt") != "same's text") what += "a second name's file changed; ";
  // Without the lock, a kept file may be another run's, mid-commit.
  if (f.d1_unlocked && (!f.names.count(kKeptOfMissing) || !f.names.count(kKeptOfSameFile))) {
    what += "earlier files settled without the directory's lock; ";
  }
  allowed.insert({kKeptOfMissing, kKeptOfSameFile, "d1/gone.txt", "d1/same.txt", "d1/other.txt", "d1/sym.txt"});
  for (const auto& [handle, inode] : f.handles) {
    if (handle != kBusyHandle && !r.died) what += "a file left open; ";
  }
  for (const auto& [name, inode] : f.names) {
    if (!allowed.count(name)) what += "left " + name + " behind; ";
  }
  if (!f.open_dirs.empty() && !r.died) what += "a directory left open; ";
  return what;
}

// The output a kept file's name says it held: only after the six letters
// and a dash, and never a name of the directory itself.
TEST(OutputTransaction, KeptFilesNameTheirOutput) {
  const std::pair<const char*, const char*> cases[] = {
      {"d1/.zelvik-earlier-AbCdEf-s.txt", "s.txt"},  {".zelvik-earlier-AbCdEf-a-b", "a-b"},
      {".zelvik-earlier-AbCdEf", ""},                {".zelvik-earlier-AbCdEf-", ""},
      {".zelvik-earlier-AbCdEfXs.txt", ""},          {".zelvik-earlier-AbCdE-s.txt", ""},
      {".zelvik-earlier-AbCdEf-..", ""},             {".zelvik-earlier-AbCdEf-.", ""},
      {".zelvik-AbCdEf-s.txt", ""},                  {"d1/.zelvik-earlier-AbCdEf-.hidden", ".hidden"},
  };
  for (const auto& [kept, output] : cases) EXPECT_EQ(os_earlier_output_name(kept), output) << kept;
}

TEST(OutputTransaction, EveryCallFailedHeldOrInterruptedIsAllOrNothing) {
  int runs = 0;
  std::vector<std::string> failures;
  for (const scenario& sc : kScenarios) {
    for (bool close_first : {false, true}) {
      // A run without faults: how many calls it makes, and that it works.
      fake_system clean;
      clean.close_before_publish = close_first;
      set_up(clean, sc);
      const run_outcome ok = run(clean, sc);
      const bool refused = !sc.replace && sc.exist;
      EXPECT_EQ(ok.status, refused ? os_status::exists : os_status::ok) << sc.name;
      EXPECT_EQ(broken_promise(clean, sc, ok), "") << sc.name;
      EXPECT_FALSE(clean.names.count(kLeftover)) << sc.name << ": the leftover stays";
      // Settled where that is certain; the rest noted, in the first output.
      EXPECT_EQ(content(clean, "d1/gone.txt"), "gone's earlier text") << sc.name;
      EXPECT_FALSE(clean.names.count(kKeptOfMissing) || clean.names.count(kKeptOfSameFile)) << sc.name;
      std::vector<std::string> put_back = {kKeptOfMissing}, found = {kKeptLinkedTo, kKeptOfStanding, kKeptAside};
      std::vector<std::string> planted;
      for (const auto& [name, kind] : kPlanted) planted.push_back(name);
      EXPECT_EQ(ok.outs[0].not_kept_aside, planted) << sc.name;
      EXPECT_EQ(content(clean, "d1/sym.txt"), "sym's only text") << sc.name;
      if (writes_it_in_d1(sc)) {
        found.insert(found.begin() + 1, kept_of_output(sc));
      } else {
        put_back.insert(put_back.begin(), kept_of_output(sc));
        EXPECT_EQ(content(clean, "d1/" + last_name(sc)), "an output's earlier text") << sc.name;
      }
      EXPECT_EQ(ok.outs[0].put_back, put_back) << sc.name;
      EXPECT_EQ(ok.outs[0].found_earlier, found) << sc.name;
      for (size_t i = 1; i < ok.outs.size(); ++i) {
        EXPECT_TRUE(ok.outs[i].found_earlier.empty() && ok.outs[i].put_back.empty() &&
                    ok.outs[i].not_kept_aside.empty())
            << sc.name;
      }
      ASSERT_GT(clean.calls, 10) << sc.name;
      for (mode how : {mode::fail, mode::held, mode::interrupt}) {
        for (int n = 1; n <= clean.calls + 1; ++n) {
          fake_system f;
          f.close_before_publish = close_first;
          f.how = how;
          f.target_call = n;
          set_up(f, sc);
          const run_outcome r = run(f, sc);
          ++runs;
          const std::string what = broken_promise(f, sc, r);
          if (!what.empty()) {
            failures.push_back(fake_sweep_line(std::string(sc.name) + (close_first ? ", closed first" : ""), n, how, what));
          }
        }
      }
    }
  }
  EXPECT_TRUE(failures.empty()) << fake_sweep_report(failures, runs);
  EXPECT_GT(runs, 500);
}

// The directory's lock, while another run holds it: waited for quietly
// for a few seconds, then said once, and waited for as long as it takes;
// but another user's program in a directory not of this user is waited
// for only so long, and then the run stops with nothing changed.
std::vector<std::string> g_notices;
void note_waiting(const std::string& dir) { g_notices.push_back(dir); }

TEST(OutputTransaction, WaitsForTheDirectoryLockAndSaysSo) {
  const struct {
    long busy;  // looks that find the lock held
    bool another_user;
    bool said;
    os_status status;
  } cases[] = {
      {0, false, false, os_status::ok},         {59, false, false, os_status::ok},
      {61, false, true, os_status::ok},          {2000, false, true, os_status::ok},
      {2000, true, true, os_status::cannot_create}, {100, true, true, os_status::ok},
  };
  const scenario sc = {"dump -f", {"d1/s.txt", "d1/d.txt"}, true, true};
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.busy) + (c.another_user ? ", another user's" : ""));
    fake_system f;
    set_up(f, sc);
    f.lock_busy = c.busy;
    f.lock_of_another_user = c.another_user;
    g_notices.clear();
    g_on_waiting = note_waiting;
    const run_outcome r = run(f, sc);
    g_on_waiting = nullptr;
    EXPECT_EQ(r.status, c.status);
    EXPECT_EQ(g_notices, c.said ? std::vector<std::string>{"d1"} : std::vector<std::string>{});
    EXPECT_EQ(broken_promise(f, sc, r), "");
    if (c.status == os_status::ok) {
      EXPECT_EQ(f.lock_busy, 0);
      EXPECT_EQ(f.slept_ms, 50u * c.busy);
      EXPECT_EQ(content(f, "d1/d.txt"), "new d1/d.txt");
    } else {
      // Stopped after twenty seconds: nothing settled, nothing changed.
      EXPECT_EQ(f.slept_ms, 20000u);
      EXPECT_EQ(r.outs[r.failed].error.domain, error_domain::own);
      EXPECT_EQ(r.outs[r.failed].error.code, kLockedByAnotherUser);
      EXPECT_EQ(content(f, "d1/s.txt"), "earlier d1/s.txt");
      EXPECT_EQ(content(f, kKeptOfMissing), "gone's earlier text");
    }
  }
}

// Each earlier file is locked from the moment it is kept aside, as a new
// file is, so that no other run takes it for a stopped run's; and one that
// cannot be removed once both outputs stand is said, under a name that
// tells a later run that its run could not remove it.
TEST(OutputTransaction, KeptFilesAreLockedAndOnesThatCannotGoAreSaid) {
  const scenario sc = {"dump -f", {"d1/s.txt", "d1/d.txt"}, true, true};
  fake_system f;
  set_up(f, sc);
  f.kept_files_stay = true;
  const run_outcome r = run(f, sc);
  EXPECT_EQ(r.status, os_status::ok);
  EXPECT_EQ(f.kept_locked, (std::vector<int>{0, 1}));
  for (size_t i = 0; i < 2; ++i) {
    const os_output& o = r.outs[i];
    const std::string name = sc.outputs[i].substr(3);
    EXPECT_EQ(content(f, sc.outputs[i]), "new " + sc.outputs[i]);
    ASSERT_EQ(o.unremoved.rfind("d1/.zelvik-unremoved-", 0), 0u) << o.unremoved;
    EXPECT_TRUE(os_kept_unremoved(o.unremoved));
    EXPECT_EQ(os_earlier_output_name(o.unremoved), name);
    EXPECT_EQ(content(f, o.unremoved), "earlier " + sc.outputs[i]);
    EXPECT_EQ(o.unremoved_error.code, EIO);
    EXPECT_FALSE(f.names.count("d1/.zelvik-earlier-" + o.unremoved.substr(21)));
  }
  // A later run leaves them and names them, even where an output is gone.
  f.dead = false;
  f.kept_files_stay = false;
  f.names.erase("d1/s.txt");
  const scenario later = {"build", {"d1/q.pat"}, false, true};
  const run_outcome next = run(f, later);
  EXPECT_EQ(next.status, os_status::ok);
  std::vector<std::string> unremoved = {r.outs[0].unremoved, r.outs[1].unremoved};
  std::sort(unremoved.begin(), unremoved.end());
  EXPECT_EQ(next.outs[0].found_earlier,
            (std::vector<std::string>{kKeptLinkedTo, kept_of_output(sc), kKeptOfStanding, kKeptAside, unremoved[0],
                                      unremoved[1]}));
  EXPECT_FALSE(f.names.count("d1/s.txt"));
  // Where even the new name cannot be had, the file stays as it was.
  fake_system g;
  set_up(g, sc);
  g.kept_files_stay = true;
  g.kept_names_stay = true;
  const run_outcome stuck = run(g, sc);
  EXPECT_EQ(stuck.status, os_status::ok);
  for (const os_output& o : stuck.outs) {
    EXPECT_EQ(o.unremoved.rfind("d1/.zelvik-earlier-", 0), 0u) << o.unremoved;
    EXPECT_EQ(o.unremoved_error.code, EIO);
  }
  EXPECT_EQ(content(g, stuck.outs[1].unremoved), "earlier d1/d.txt");
}

// A keeping aside that failed once it had moved the earlier file aside,
// which could not go back (Windows' ReplaceFile with
// ERROR_UNABLE_TO_MOVE_REPLACEMENT_2, where another name holds the
// output's): the run fails, every other output as it was, and the failed
// one says where its earlier content is; so does an output put in place
// before it whose undo fails too. This is said before an interruption
// may end the run.
TEST(OutputTransaction, AKeepingAsideThatFailsHalfWaySaysWhereTheFileIs) {
  const scenario sc = {"dump -f", {"d1/s.txt", "d1/d.txt"}, true, true};
  const struct {
    const char* fails;  // the output whose keeping aside fails half way
    const char* stuck;  // the output onto which putting back fails
  } cases[] = {{"d1/s.txt", ""}, {"d1/d.txt", ""}, {"d1/d.txt", "d1/s.txt"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.fails) + ", stuck: " + c.stuck);
    fake_system f;
    set_up(f, sc);
    f.moved_aside_then_failed = c.fails;
    f.move_back_fails = c.stuck;
    const run_outcome r = run(f, sc);
    EXPECT_EQ(r.status, os_status::write_failed);
    ASSERT_EQ(sc.outputs[r.failed], c.fails);
    const os_output& o = r.outs[r.failed];
    EXPECT_EQ(o.error.code, 1177);
    EXPECT_FALSE(o.is_new);
    EXPECT_EQ(content(f, c.fails), "(none)");
    ASSERT_EQ(o.earlier.rfind("d1/.zelvik-earlier-", 0), 0u) << o.earlier;
    EXPECT_EQ(content(f, o.earlier), std::string("earlier ") + c.fails);
    const os_output& other = r.outs[1 - r.failed];
    if (*c.stuck != '\0') {
      EXPECT_TRUE(other.is_new);
      EXPECT_EQ(content(f, other.earlier), "earlier d1/s.txt");
    } else {
      EXPECT_FALSE(other.is_new);
      EXPECT_EQ(content(f, sc.outputs[1 - r.failed]), "earlier " + sc.outputs[1 - r.failed]);
    }
    EXPECT_EQ(f.hold_depth, 1);
  }
}

// A file that another program makes at a new output's name while the run
// puts its outputs in place: a build, and a dump with -f, replace it; a
// dump without -f leaves it, and fails with nothing of its own in place.
TEST(OutputTransaction, AFileMadeMeanwhileIsReplacedOnlyWhenAsked) {
  for (const scenario& sc : {scenario{"build", {"d1/q.pat"}, false, true},
                             scenario{"dump -f", {"d1/s.txt", "d1/d.txt"}, false, true},
                             scenario{"dump", {"d1/s.txt", "d1/d.txt"}, false, false}}) {
    SCOPED_TRACE(sc.name);
    fake_system f;
    set_up(f, sc);
    f.appears = sc.outputs.back();
    const run_outcome r = run(f, sc);
    EXPECT_EQ(r.status, sc.replace ? os_status::ok : os_status::exists);
    EXPECT_EQ(content(f, sc.outputs.back()), sc.replace ? "new " + sc.outputs.back() : "another program's");
    EXPECT_EQ(content(f, sc.outputs[0]), sc.replace ? "new " + sc.outputs[0]
                                          : sc.outputs.size() > 1 ? "(none)"
                                                                  : "another program's");
  }
}

}  // namespace
