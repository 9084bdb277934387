// The printer of diagnostics: the lines the command line prints, on their
// streams, the cap of fifty warnings a file and the summary of the rest.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "test_support.h"
#include "zelvik.h"

namespace {

struct printed {
  std::string out, err;
  static void print(void* context, int stream, const char* text, size_t size) {
    auto& p = *static_cast<printed*>(context);
    ASSERT_TRUE(stream == 1 || stream == 2) << "stream " << stream;
    (stream == 1 ? p.out : p.err).append(text, size);
  }
};

// A printer of the files named `set`, `details` and `quest`, freed at the
// end of the scope.
using printer_ptr = std::unique_ptr<zelvik_printer, void (*)(zelvik_printer*)>;
printer_ptr printer_of(printed* p, const char* set, const char* details = nullptr, const char* quest = nullptr) {
  const char* const names[3] = {set, details, quest};
  return printer_ptr(zelvik_printer_create(names, p != nullptr ? printed::print : nullptr, p), zelvik_printer_destroy);
}

// The diagnostic points at the bytes of `text` and does not copy them, so the string must live
// until the diagnostic is printed. The -1 stands where a skipped slot carries its slot.
zelvik_diagnostic warning(zelvik_source source, long long line, const std::string& text) {
  return {source, ZELVIK_WARNING, line, -1, text.data(), text.size()};
}

TEST(Diagnostics, LinesOfEachKindOnTheirStreams) {
  printed p;
  const printer_ptr held = printer_of(&p, "s.txt", nullptr, "q.pat");
  zelvik_printer* const printer = held.get();
  const std::string no_set = "No Set 2";
  const zelvik_diagnostic skipped{ZELVIK_SET_FILE, ZELVIK_SKIPPED_SLOT, 4, 1, no_set.data(), no_set.size()};
  const std::string a = "first", b = "held";
  zelvik_print_diagnostic(printer, &skipped);
  const zelvik_diagnostic w1 = warning(ZELVIK_SET_FILE, 3, a);
  zelvik_print_diagnostic(printer, &w1);
  const zelvik_diagnostic w2 = warning(ZELVIK_QUEST_FILE, 0, b);
  zelvik_print_diagnostic(printer, &w2);
  const zelvik_diagnostic w3 = warning(ZELVIK_DETAILS_FILE, 9, a);  // a file with no name
  zelvik_print_diagnostic(printer, &w3);
  zelvik_print_end(printer);
  EXPECT_EQ(p.out, "No Set 2\n");
  EXPECT_EQ(p.err, "s.txt:3: warning: first\nq.pat: warning: held\n:9: warning: first\n");
}

// Of each file, fifty warnings; then one line says how many were held
// back, once that file's diagnostics end. A skipped slot is never held.
TEST(Diagnostics, FiftyWarningsAFileThenHowManyMore) {
  const struct {
    int set_warnings;
    int details_warnings;
    std::string summary;
  } cases[] = {
      {50, 0, ""},
      {51, 1, "s.txt: warning: 1 more warning not shown\n"},
      {1250, 52, "s.txt: warning: 1200 more warnings not shown\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.set_warnings);
    printed p;
    const printer_ptr held = printer_of(&p, "s.txt", "d.txt");
    zelvik_printer* const printer = held.get();
    const zelvik_report report = zelvik_printer_report(printer);
    for (int i = 1; i <= c.set_warnings; ++i) {
      const std::string text = std::string("w").append(std::to_string(i));
      const zelvik_diagnostic d = warning(ZELVIK_SET_FILE, i, text);
      report.sink(report.context, &d);
    }
    const std::string no_set = "No Set 5";
    const zelvik_diagnostic skipped{ZELVIK_SET_FILE, ZELVIK_SKIPPED_SLOT, 1, 4, no_set.data(), no_set.size()};
    report.sink(report.context, &skipped);
    const std::string d_text = "d";
    for (int i = 1; i <= c.details_warnings; ++i) {
      const zelvik_diagnostic d = warning(ZELVIK_DETAILS_FILE, i, d_text);
      report.sink(report.context, &d);
    }
    zelvik_print_end(printer);
    EXPECT_EQ(p.out, "No Set 5\n");
    std::string want;
    for (int i = 1; i <= 50 && i <= c.set_warnings; ++i) want += "s.txt:" + std::to_string(i) + ": warning: w" + std::to_string(i) + "\n";
    want += c.summary;
    for (int i = 1; i <= 50 && i <= c.details_warnings; ++i) want += "d.txt:" + std::to_string(i) + ": warning: d\n";
    if (c.details_warnings > 50) want += "d.txt: warning: " + std::to_string(c.details_warnings - 50) + " more warnings not shown\n";
    EXPECT_EQ(p.err, want);
  }
}

// Skipped slots are never counted among a file's fifty, wherever they
// come; a printer with no function prints nothing.
TEST(Diagnostics, SkippedSlotsAreNotCounted) {
  printed p;
  const printer_ptr held = printer_of(&p, "s");
  zelvik_printer* const printer = held.get();
  const std::string no_set = "No Set 1", x = "x";
  const zelvik_diagnostic skipped{ZELVIK_SET_FILE, ZELVIK_SKIPPED_SLOT, 2, 0, no_set.data(), no_set.size()};
  for (int i = 0; i < 3; ++i) zelvik_print_diagnostic(printer, &skipped);
  for (int i = 0; i < 50; ++i) {
    const zelvik_diagnostic d = warning(ZELVIK_SET_FILE, 7, x);
    zelvik_print_diagnostic(printer, &d);
  }
  zelvik_print_end(printer);
  EXPECT_EQ(p.out, "No Set 1\nNo Set 1\nNo Set 1\n");
  std::string want;
  for (int i = 0; i < 50; ++i) want += "s:7: warning: x\n";
  EXPECT_EQ(p.err, want);

  const printer_ptr silent = printer_of(nullptr, "s");
  for (int i = 0; i < 60; ++i) {
    const zelvik_diagnostic d = warning(ZELVIK_DETAILS_FILE, 1, x);
    zelvik_print_diagnostic(silent.get(), &d);
  }
  zelvik_print_diagnostic(silent.get(), &skipped);
  zelvik_print_end(silent.get());
  // No printer at all: nothing happens, and its report drops everything.
  zelvik_print_diagnostic(nullptr, &skipped);
  zelvik_print_end(nullptr);
  const zelvik_report none = zelvik_printer_report(nullptr);
  EXPECT_EQ(none.sink, nullptr);
  zelvik_printer_destroy(nullptr);
}

// The printer keeps its own copy of the names: the caller's strings may
// change or go once it is made. No names at all print as empty ones.
TEST(Diagnostics, TheNamesAreThePrinters) {
  printed p;
  std::string name = "kept.txt";
  const printer_ptr held = printer_of(&p, name.c_str());
  name.assign("gone, and longer than the name was");
  const std::string x = "x";
  const zelvik_diagnostic d = warning(ZELVIK_SET_FILE, 2, x);
  zelvik_print_diagnostic(held.get(), &d);
  const printer_ptr nameless(zelvik_printer_create(nullptr, printed::print, &p), zelvik_printer_destroy);
  zelvik_print_diagnostic(nameless.get(), &d);
  EXPECT_EQ(p.err, "kept.txt:2: warning: x\n:2: warning: x\n");
}

// Through the printer's report, a reading gives the words of the warnings
// shown, all fifty, and counts the rest.
TEST(Diagnostics, TheReportAsksForTheTextsItShows) {
  printed p;
  const printer_ptr held = printer_of(&p, nullptr, "d.txt");
  zelvik_printer* const printer = held.get();
  std::string text;
  for (int i = 0; i < 60; ++i) text += "junk\n";
  test_input details(text);
  zelvik_details d;
  const zelvik_report report = zelvik_printer_report(printer);
  ASSERT_EQ(zelvik_read_details(&details.input, &d, &report), ZELVIK_OK);
  zelvik_print_end(printer);
  std::string want;
  for (int i = 1; i <= 50; ++i) {
    want += "d.txt:" + std::to_string(i) + ": warning: this line matches no keyword and is ignored: \"junk\"\n";
  }
  EXPECT_EQ(p.err, want + "d.txt: warning: 10 more warnings not shown\n");
}

// A file's diagnostics ended start counting again.
TEST(Diagnostics, EachRunCountsItsOwn) {
  printed p;
  const printer_ptr held = printer_of(&p, "s");
  zelvik_printer* const printer = held.get();
  for (int run = 0; run < 2; ++run) {
    const std::string x = "x";
    for (int i = 0; i < 50; ++i) {
      const zelvik_diagnostic d = warning(ZELVIK_SET_FILE, 1, x);
      zelvik_print_diagnostic(printer, &d);
    }
    zelvik_print_end(printer);
  }
  EXPECT_EQ(p.err.find("more"), std::string::npos);
}

}  // namespace
