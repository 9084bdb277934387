// A dump in the test process, over the fake system: every call failed,
// answered "held by another program" and interrupted in turn, onto a new
// pair of texts, over an earlier pair with -f, and with the set file on
// standard output. Each run is all or nothing: both texts as zelvik-dump
// writes them, or every file as it was (once the pair stands an
// interruption waits), nothing of the run left behind, and a failure that
// says why in the failed call's words.
#include "dump_run.h"

#include <gtest/gtest.h>

#include <cerrno>

#include "build_run.h"
#include "dump_command.h"
#include "fake_system.h"
#include "test_support.h"

namespace {

struct dump_scenario {
  const char* name;
  std::vector<std::string> args;
  bool exist;  // the earlier texts stand
};

// The quest file of the examples, built over the fake.
std::string example_quest() {
  fake_system f;
  fake_put(f, "template/template.bin", pattern_bytes(5000, 1));
  fake_put(f, "d1/in.set", read_file(example_file("sets.txt")));
  fake_put(f, "d1/in.quest", read_file(example_file("quest.txt")));
  fake_start(f);
  os_session session;
  const build_outcome built = run_build(session, ZELVIK_MHP3RD, "d1/q.pat", "d1/in.set", "d1/in.quest");
  fake_stop(f);
  EXPECT_EQ(built.status, outcome::done);
  return fake_content(f, "d1/q.pat");
}

struct swept_dump {
  dump_result result;
  bool died = false;
};

swept_dump dump(fake_system& f, const dump_scenario& sc, const std::string& quest) {
  fake_put(f, "d1/q.pat", quest);
  if (sc.exist) {
    fake_put(f, "d1/s.txt", "earlier set");
    fake_put(f, "d2/d.txt", "earlier details");
  }
  fake_start(f);
  swept_dump o;
  os_session session;
  const dump_command c = parse_dump_command(sc.args);
  o.result = run_dump(session, c.game, c.force, c.quest, c.set, c.details);
  o.died = f.dead;
  fake_stop(f);
  return o;
}

TEST(DumpRun, EveryCallFailedHeldOrInterruptedIsAllOrNothing) {
  const std::string quest = example_quest();
  const dump_scenario scenarios[] = {
      {"new texts", {"zelvik-dump", "-3", "d1/q.pat", "d1/s.txt", "d2/d.txt"}, false},
      {"-f, over earlier texts", {"zelvik-dump", "-3", "-f", "d1/q.pat", "d1/s.txt", "d2/d.txt"}, true},
      {"the set file on standard output", {"zelvik-dump", "-3", "d1/q.pat", "-", "d2/d.txt"}, false},
  };
  int runs = 0;
  std::vector<std::string> failures;
  for (const dump_scenario& sc : scenarios) {
    fake_system clean;
    const swept_dump ok = dump(clean, sc, quest);
    ASSERT_EQ(ok.result.message, "") << sc.name;
    ASSERT_EQ(ok.result.status, ZELVIK_OK) << sc.name;
    const std::string set_text = sc.args.size() == 5 && sc.args[3] == "-" ? clean.out : fake_content(clean, "d1/s.txt");
    const std::string details_text = fake_content(clean, "d2/d.txt");
    ASSERT_NE(set_text.find("BEGIN SET:"), std::string::npos) << sc.name;
    ASSERT_NE(details_text.find("TITLE:"), std::string::npos) << sc.name;
    ASSERT_GT(clean.calls, 20) << sc.name;
    const bool to_stdout = sc.args[3] == "-";
    for (mode how : {mode::fail, mode::held, mode::interrupt}) {
      for (int n = 1; n <= clean.calls + 1; ++n) {
        fake_system f;
        f.how = how;
        f.target_call = n;
        const swept_dump r = dump(f, sc, quest);
        ++runs;
        const std::string set_now = to_stdout ? "(none)" : fake_content(f, "d1/s.txt");
        const std::string details_now = fake_content(f, "d2/d.txt");
        const bool before = set_now == (sc.exist ? "earlier set" : "(none)") &&
                            details_now == (sc.exist ? "earlier details" : "(none)");
        const bool all_new = (to_stdout || set_now == set_text) && details_now == details_text;
        std::string what;
        if (r.died) {
          if (!before) what += "interrupted, yet a text changed; ";
        } else if (r.result.message.empty() && r.result.status == ZELVIK_OK) {
          if (!all_new) what += "a success without both texts; ";
        } else {
          // Only a directory's flush fails once both stand.
          if (!before && !all_new) what += "a failure that left the texts neither as before nor new; ";
          if (how == mode::fail && r.result.message != "cannot write to standard output" &&
              (r.result.cause.domain != error_domain::posix || r.result.cause.code != EIO)) {
            what += "a failure without the failed call's cause (" + r.result.message + "); ";
          }
        }
        what += fake_leftovers(f, r.died);
        if (!what.empty()) failures.push_back(fake_sweep_line(sc.name, n, how, what));
      }
    }
  }
  EXPECT_TRUE(failures.empty()) << fake_sweep_report(failures, runs);
  EXPECT_GT(runs, 300);
}

}  // namespace
