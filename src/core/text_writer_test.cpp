// The text writers: records written as texts and read back give the same
// records, values past what a quest stores included; where a text cannot
// hold a record, the nearest is written and a warning names the line.
#include "text_writer.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>

#include "test_support.h"

namespace {

// Gives a record's raw bytes as a string, so that comparing two of them also covers NULs and
// whatever stands after a terminator.
std::string bytes_of(const void* data, size_t size) { return std::string(static_cast<const char*>(data), size); }

// Clears the whole field before copying, so nothing of an earlier value is left behind. The length
// is not checked: a value must fit the field, and one that fills it exactly leaves no terminator.
void set_field(char* field, size_t size, const std::string& value) {
  std::memset(field, 0, size);
  std::memcpy(field, value.data(), value.size());
}
// Needs a quest_record named r in scope. It takes the size from the field's own array, which is
// why the tests and the lambdas all call their record r.
#define SET(field, value) set_field(r.field, sizeof r.field, value)

// Uses EXPECT rather than ASSERT because GoogleTest allows ASSERT only in functions that return
// void. After a failed read the record is still returned and compared.
zelvik_details read_back_details(const std::string& text, diagnostic_log& log) {
  test_input in(text);
  zelvik_details d;
  const zelvik_report report = log.report();
  EXPECT_EQ(zelvik_read_details(&in.input, &d, &report), ZELVIK_OK);
  return d;
}

struct details_case {
  const char* name;
  std::function<void(quest_record&)> fill;   // applied to a zero record
  // Applied to a freshly cleared record, not to the filled one, so it must set every field that is
  // expected to be other than zero.
  std::function<void(quest_record&)> nearest = nullptr;  // what reading the text gives, when not the record
  // The whole expected log, compared exactly and in order; empty means that writing must not warn
  // at all.
  std::string warnings = "";
};

std::vector<details_case> details_cases() {
  return {
      {"zero", [](quest_record&) {}},
      {"numbers beyond what the quest stores",
       [](quest_record& r) {
         // 70000 * 1800 is 126000000, past 24 bits but within 32. The reader multiplies the
         // minutes in 32 bits, so the record gets the same number back.
         r.temps = static_cast<int32_t>(70000u * 1800u);
         r.monstre = 0x1ff;
         r.etoiles = -1;
       }},
      {"a time of more minutes than 24 bits hold",
       [](quest_record& r) { r.temps = static_cast<int32_t>(2000000u * 1800u); }},
      {"a client whose bytes after its end reach past what a text gives",
       [](quest_record& r) { SET(client, std::string("AB\0\0\0\0\0\0\0\0\0\0\0\0\0\0CD", 18)); },
       [](quest_record& r) { SET(client, "AB"); },
       "in.quest:10: warning: CLIENT: the text is longer than a details file can give; cut to 16 bytes\n"},
      {"every text past its limit, in the order of the details file",
       [](quest_record& r) {
         SET(description, std::string(250, 'd'));
         SET(fail, std::string(30, 'f'));
         SET(win, std::string(34, 'w'));
         SET(pmonstre, std::string(18, 'p'));
         SET(client, std::string(18, 'c'));
         r.temps = 7;
       },
       [](quest_record& r) {
         // The time is not set here: 7 is nearer to 0 than to 1800, so the cleared record already
         // holds the expected 0.
         SET(description, std::string(249, 'd'));
         SET(fail, std::string(28, 'f'));
         SET(win, std::string(32, 'w'));
         SET(pmonstre, std::string(16, 'p'));
         SET(client, std::string(16, 'c'));
       },
       "in.quest:4: warning: TEMPS: the time 7 is no whole number of 1800 in 24 bits; written as the nearest, 0\n"
       "in.quest:10: warning: CLIENT: the text is longer than a details file can give; cut to 16 bytes\n"
       "in.quest:12: warning: PMONSTRE: the text is longer than a details file can give; cut to 16 bytes\n"
       "in.quest:14: warning: WIN: the text is longer than a details file can give; cut to 32 bytes\n"
       "in.quest:16: warning: FAIL: the text is longer than a details file can give; cut to 28 bytes\n"
       "in.quest:18: warning: DESCRIPTION: the text is longer than a details file can give; cut to 249 bytes\n"},
      {"texts with a NUL, a CR before the line end, and bytes after the terminator",
       [](quest_record& r) {
         // The explicit length is needed, since a string built from the literal alone would end at
         // the NUL. The reader copies by count, so the bytes after the NUL come back too.
         SET(title, std::string("AB\0CD", 5));
         SET(client, "Guild\r");
         SET(win, std::string("XY\0\0EFGH", 8));
         // The reader turns only the last line end of the file into the terminator, so this text
         // keeps its own only because the writer adds another after it.
         SET(description, "one\ntwo\n");
       }},
      {"texts at their limits",
       [](quest_record& r) {
         // The longest values that come back whole, so neither a warning nor a nearest record is
         // expected.
         SET(title, std::string(30, 't'));
         SET(win, std::string(32, 'w'));
         SET(fail, std::string(28, 'f'));
         SET(pmonstre, std::string(16, 'p'));
         SET(client, std::string(16, 'c'));
         SET(description, std::string(249, 'd'));
       }},
      {"texts that look like keywords", [](quest_record& r) {
         // Each keyword's reader takes the next line as its value at once, so that line is never
         // tested for keywords itself.
         SET(title, "TEMPS:");
         SET(client, "DESCRIPTION:");
       }},
      {"a line end and a Ctrl-Z in one-line texts, a CR in the description",
       [](quest_record& r) {
         SET(title, "a\nb");
         // The literal is split because a hex escape takes every hex digit that follows: in one
         // piece, the d would become part of the escape.
         SET(fail, "c\x1a" "d");
         SET(description, "e\rf");
       },
       [](quest_record& r) {
         SET(title, "a b");
         SET(fail, "c d");
         // In the description a line end is allowed, as an earlier case shows, so here it is the
         // CR that becomes a blank.
         SET(description, "e f");
       },
       "in.quest:2: warning: TITLE: a byte a details file cannot give (line end or Ctrl-Z) is written as a blank\n"
       "in.quest:16: warning: FAIL: a byte a details file cannot give (line end or Ctrl-Z) is written as a blank\n"
       "in.quest:18: warning: DESCRIPTION: a byte a details file cannot give (CR or Ctrl-Z) is written as a blank\n"},
      {"a win text the quest gives more bytes than a text can",
       [](quest_record& r) { SET(win, std::string(34, 'w')); },
       [](quest_record& r) { SET(win, std::string(32, 'w')); },
       "in.quest:14: warning: WIN: the text is longer than a details file can give; cut to 32 bytes\n"},
      {"a time that is no whole number of minutes", [](quest_record& r) { r.temps = 10001; },
       [](quest_record& r) { r.temps = 6 * 1800; },
       "in.quest:4: warning: TEMPS: the time 10001 is no whole number of 1800 in 24 bits; written as the nearest, 6\n"},
  };
}

// Takes each case through the writer and the reader and compares the result with the record itself
// or, where the text cannot hold it, with the nearest one. The warnings checked are those of the
// writing.
TEST(TextWriter, DetailsReadBackAsTheyWereWritten) {
  for (const details_case& c : details_cases()) {
    SCOPED_TRACE(c.name);
    zelvik_details d{};
    c.fill(d.record);
    diagnostic_log written;
    const zelvik_report report = written.report();
    const std::string text = write_details_text(d.record, &report);
    EXPECT_EQ(written.warnings, c.warnings);
    diagnostic_log read;
    const zelvik_details back = read_back_details(text, read);
    quest_record want = d.record;
    if (c.nearest) {
      // Starts from zero, so that bytes the text could not hold do not stay in the expected
      // record.
      init_quest(want);
      c.nearest(want);
    }
    // Compares whole records as bytes, so leftovers after a terminator count as differences; the
    // text is printed when they differ.
    EXPECT_EQ(bytes_of(&back.record, sizeof back.record), bytes_of(&want, sizeof want)) << text;
  }
}

TEST(TextWriter, DetailsTextLayout) {
  zelvik_details d{};
  quest_record& r = d.record;
  SET(title, "T");
  r.temps = 50 * 1800;
  // Written in hexadecimal without a prefix, as the reader scans it: 0x1f gives 1f.
  r.monstre = 0x1f;
  r.etoiles = 6;
  SET(description, "D");
  EXPECT_EQ(write_details_text(r, nullptr),
            "TITLE:\nT\nTEMPS:\n50\nMONSTRE:\n1f\nETOILES:\n6\nCLIENT:\n\nPMONSTRE:\n\nWIN:\n\nFAIL:\n\n"
            "DESCRIPTION:\nD\n");
  // Other empty texts still get an empty line, but an empty description gets none: the file ends
  // with its keyword line. The 14 is the length of the expected ending, including the line end
  // before the keyword.
  SET(description, "");
  const std::string text = write_details_text(r, nullptr);
  EXPECT_EQ(text.substr(text.size() - 14), "\nDESCRIPTION:\n");
  // Bytes after a terminator are written as they are, the zeros after the
  // last of them and after a cut left out; a CR at a line's end is kept
  // before a CR LF.
  init_quest(r);
  SET(title, std::string("A\0B", 3));
  // The cut to 16 bytes takes away the CD and leaves AB with fourteen zeros, which are not
  // written, so the line is just AB.
  SET(client, std::string("AB\0\0\0\0\0\0\0\0\0\0\0\0\0\0CD", 18));
  SET(fail, "ok\r");
  SET(description, std::string("d\0e", 3));
  // The expected text holds two NULs, so its length of 98 has to be given; it must be counted
  // again when the layout changes.
  EXPECT_EQ(write_details_text(r, nullptr),
            std::string("TITLE:\nA\0B\nTEMPS:\n0\nMONSTRE:\n0\nETOILES:\n0\nCLIENT:\nAB\nPMONSTRE:\n\nWIN:\n\n"
                        "FAIL:\nok\r\r\nDESCRIPTION:\nd\0e\n",
                        98));
}

// The time's warnings of a quest read back: the nearest minutes where
// there are none, and minutes whose 1800-fold the quest does not hold
// whole, however many of them; not for a few minutes below 0, nor for
// minutes the quest holds whole though the record says more. Minutes a
// details file gave are written as given.
TEST(TextWriter, TimeWarnings) {
  const struct {
    // Unsigned, because 2097157 * 1800 does not fit a signed 32-bit number; it is cast when it is
    // put in the record.
    uint32_t temps;
    std::string line;
    // Without the place in front and the line end, since both differ between the two calls below.
    std::string warning;
  } cases[] = {
      {9320u * 1800u, "9320", ""},
      {9321u * 1800u, "9321", "TEMPS: the time 584 is not a whole number of 1800; written as 9321, whose 1800-fold has the same low 24 bits"},
      {static_cast<uint32_t>(-9320 * 1800), "-9320", ""},
      {static_cast<uint32_t>(-9321 * 1800), "-9321", "TEMPS: the time 16776632 is not a whole number of 1800; written as -9321, whose 1800-fold has the same low 24 bits"},
      {static_cast<uint32_t>(-1 * 1800), "-1", ""},
      {(2097152u + 5u) * 1800u, "2097157", ""},
      {1804, "1", "TEMPS: the time 1804 is no whole number of 1800 in 24 bits; written as the nearest, 1"},
      {2699, "1", "TEMPS: the time 2699 is no whole number of 1800 in 24 bits; written as the nearest, 1"},
      {2701, "2", "TEMPS: the time 2701 is no whole number of 1800 in 24 bits; written as the nearest, 2"},
      {0x01000001u, "0", "TEMPS: the time 1 is no whole number of 1800 in 24 bits; written as the nearest, 0"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.temps);
    quest_record r;
    init_quest(r);
    r.temps = static_cast<int32_t>(c.temps);
    diagnostic_log log, as_given;
    const zelvik_report report = log.report(), given_report = as_given.report();
    const std::string text = write_details_text(r, &report, ZELVIK_QUEST_FILE);
    // The line ends on both sides make the whole line match, so 1 is not found in a longer number.
    EXPECT_NE(text.find("TEMPS:\n" + c.line + "\n"), std::string::npos) << text;
    EXPECT_EQ(log.warnings, c.warning.empty() ? "" : "q.pat: warning: " + c.warning + "\n");
    // Where the record came from changes only the warnings, never the text.
    EXPECT_EQ(write_details_text(r, &given_report), text);
    // Only a time that had to be rounded warns in both calls. The warning about the low 24 bits
    // belongs to a quest read back and must be absent here.
    const bool nearest = c.warning.find("the nearest") != std::string::npos;
    EXPECT_EQ(as_given.warnings, nearest ? "in.quest:4: warning: " + c.warning + "\n" : "");
  }
}

// The texts of a quest read back warn as the quest's, with no line.
TEST(TextWriter, WarningsOfAQuestNameNoLine) {
  quest_record r;
  init_quest(r);
  // Set before the title, yet warned about after it: the warnings follow the order of the text.
  SET(client, std::string(18, 'c'));
  SET(title, "a\nb");
  diagnostic_log log;
  const zelvik_report report = log.report();
  write_details_text(r, &report, ZELVIK_QUEST_FILE);
  EXPECT_EQ(log.warnings,
            "q.pat: warning: TITLE: a byte a details file cannot give (line end or Ctrl-Z) is written as a blank\n"
            "q.pat: warning: CLIENT: the text is longer than a details file can give; cut to 16 bytes\n");
}

zelvik_sets read_back_sets(const std::string& text, diagnostic_log& log) {
  test_input in(text);
  zelvik_sets s;
  const zelvik_report report = log.report();
  EXPECT_EQ(zelvik_read_sets(&in.input, &s, &report), ZELVIK_OK);
  return s;
}

TEST(TextWriter, SetsReadBackAsTheyWereWritten) {
  struct sets_case {
    const char* name;
    std::vector<int> found;  // slots, each with sample_set(slot + 1, items)
    int items;
    std::string skipped;  // the "No Set N" of reading the text back
  };
  // Only gaps before a later set are reported: with slots 2 and 4 filled, sets 1 and 3 are named
  // but not 5, and the first set alone gives no message.
  const sets_case cases[] = {
      {"none", {}, 3, ""},
      {"all five with twenty items", {0, 1, 2, 3, 4}, 20, ""},
      {"slots 2 and 4 without items", {1, 3}, 0, "No Set 1\nNo Set 3\n"},
      {"the first alone", {0}, 1, ""},
  };
  for (const sets_case& c : cases) {
    SCOPED_TRACE(c.name);
    zelvik_sets s{};
    for (int slot : c.found) {
      s.found[slot] = 1;
      s.slots[slot] = sample_set(slot + 1, c.items);
    }
    // With no set found this falls back to slot 0, which stays marked as not found, so the change
    // must not show in what is read back.
    s.slots[c.found.empty() ? 0 : c.found[0]].arme[0] = 300;  // beyond the weapon's one byte
    s.slots[c.found.empty() ? 0 : c.found[0]].torse[1] = -70000;
    diagnostic_log log;
    const zelvik_sets back = read_back_sets(write_set_text(s, nullptr), log);
    for (int slot = 0; slot < kSlots; ++slot) {
      SCOPED_TRACE(slot);
      EXPECT_EQ(back.found[slot], s.found[slot]);
      // A slot that was not found has no record to compare; only its mark counts.
      if (s.found[slot]) {
        EXPECT_EQ(bytes_of(&back.slots[slot], sizeof(set_record)), bytes_of(&s.slots[slot], sizeof(set_record)));
      }
    }
    EXPECT_EQ(log.skipped, c.skipped);
  }
}

// Checks both ends of the range: a count over 20 becomes 20 and a negative one 0, each with a
// warning at its line of the text.
TEST(TextWriter, AnItemCountARecordCannotHaveIsWrittenInRange) {
  zelvik_sets s{};
  s.found[0] = s.found[1] = 1;
  s.slots[0] = sample_set(1, 0);
  s.slots[0].nb_objets = 25;
  s.slots[1] = sample_set(2, 0);
  s.slots[1].nb_objets = -3;
  diagnostic_log written;
  const zelvik_report report = written.report();
  const std::string text = write_set_text(s, &report);
  EXPECT_EQ(written.warnings,
            "in.set:16: warning: set 1: the item count 25 is not 0 to 20; written as 20\n"
            "in.set:51: warning: set 2: the item count -3 is not 0 to 20; written as 0\n");
  diagnostic_log read;
  const zelvik_sets back = read_back_sets(text, read);
  EXPECT_EQ(back.slots[0].nb_objets, 20);
  EXPECT_EQ(back.slots[1].nb_objets, 0);
  // Reading without a warning shows that the text agrees with the counts written in it.
  EXPECT_EQ(read.warnings, "");
}

}  // namespace
