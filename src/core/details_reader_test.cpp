// The details reader: each details file of the table is read into a
// quest_record, with the warnings it gives.
#include "details_reader.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <memory>

#include "test_support.h"

namespace {

// One row of the table: the input, the record it must give and the warnings it must draw. The
// expectation is a function rather than a finished record, so a row names just the fields it
// changes; a field it leaves out must come out as init_quest left it.
struct details_case {
  const char* name;
  // A std::string carries its length, so a row can hold NUL bytes. Such rows pass a byte count to
  // the constructor, because a bare literal would end at its first NUL.
  std::string text;
  std::function<void(quest_record&)> expect;  // applied to a zero record
  // A row that leaves this out asserts that the reader gives no warning, since the test compares
  // the string even when it is empty.
  std::string warnings = "";                  // as the command line prints them
};

// Gives a field the value's bytes and then zeros to its full width. A value as long as the field
// leaves no terminator, which the size check allows.
void set_text(char* field, size_t size, const std::string& value) {
  // On a failure ASSERT_LE returns from this function alone: the oversized value is reported, its
  // copy is skipped and the row's other fields are still set. It compiles only in a function
  // returning void.
  ASSERT_LE(value.size(), size);
  std::memset(field, 0, size);
  std::memcpy(field, value.data(), value.size());
}
// Needs the record to be called r, as in the rows' lambdas, and the member to be a char array,
// since sizeof on a pointer would give the pointer's size.
#define SET(field, value) set_text(r.field, sizeof r.field, value)

// The byte counts in the cut warnings can be checked by hand, leaving out the line end that closes
// the description. In the row with ten CRs and 300 letters there are 310 bytes: 249 are kept and
// 61 dropped. The ten CRs then leave the kept part, so 239 letters are stored.
std::vector<details_case> details_cases() {
  // One letter more than a title keeps. The lambda that uses this string captures a copy, since it
  // is called after this function has returned.
  const std::string a31(31, 'A');
  return {
      {"no keywords", "hello\nworld\n", [](quest_record&) {},
       "in.quest:1: warning: this line matches no keyword and is ignored: \"hello\"\n"
       "in.quest:2: warning: this line matches no keyword and is ignored: \"world\"\n"},
      {"every keyword",
       "TITLE:\nTraining\nTEMPS:\n50\nMONSTRE:\n1f\nETOILES:\n6\nCLIENT:\nGuild\nPMONSTRE:\nRathalos\n"
       "WIN:\nSlay it\nFAIL:\nTime out\nDESCRIPTION:\nLine one\nLine two\n",
       [](quest_record& r) {
         SET(title, "Training");
         // The TEMPS: number is multiplied by 1800 on reading: 50 * 1800 = 90000.
         r.temps = 90000;
         // MONSTRE: is read as hexadecimal, with or without 0x in front: 1f is 1 * 16 + 15 = 31.
         r.monstre = 31;
         r.etoiles = 6;
         SET(client, "Guild");
         SET(pmonstre, "Rathalos");
         SET(win, "Slay it");
         SET(fail, "Time out");
         // The line end between the two lines is kept as an LF, while the one that closes the
         // description is dropped.
         SET(description, "Line one\nLine two");
       }},
      {"CR LF line ends", "Title:\r\nAbc\r\nMONSTRE:\r\n0x1F\r\nTEMPS:\r\n\r\n2\r\n",
       [](quest_record& r) {
         SET(title, "Abc");
         r.monstre = 31;
         // The blank CR LF line before the 2 is skipped, because reading a number passes over
         // white space first; a text keyword would have taken that line as an empty value. 2 *
         // 1800 = 3600.
         r.temps = 3600;
       }},
      {"lower case and embedded keywords", "title:\nlow\nSUBTITLE:\nsub\nMy Client: below\nCl\n",
       [](quest_record& r) {
         // This keyword is found in either letter case and inside a longer word, so title: first
         // stores low, then SUBTITLE: replaces it with sub.
         SET(title, "sub");
         // The word below, after Client: on the keyword's own line, is not the value; the value
         // starts on the next line.
         SET(client, "Cl");
       }},
      {"FAIL: and WIN: on one line", "FAIL: WIN:\nfailed\nwon\n",
       [](quest_record& r) {
         // One keyword line serves both fields: FAIL: takes the first line after it, WIN: the line
         // after that.
         SET(fail, "failed");
         SET(win, "won");
       },
       "in.quest:1: warning: this line holds 2 keywords; each reads its value from the lines after it, in turn\n"},
      {"keyword on the last line", "TITLE:\nX\nTITLE:", [](quest_record& r) { SET(title, "X"); },
       "in.quest:3: warning: TITLE: has no value before the end of the file\n"},
      {"whole-line monster keywords", "PMONSTRE:\nP\nMONSTRE:\n2a\nMONSTRE: \n3b\nPMONSTRE: \nQ\n",
       [](quest_record& r) {
         // PMONSTRE: contains MONSTRE:, so a search inside the line would match both. Comparing
         // the whole line keeps them apart, at the price that a trailing blank stops either from
         // matching, so Q does not replace P.
         SET(pmonstre, "P");
         // The 3b stands after a keyword with a trailing blank and is ignored, so the first value,
         // 2a, stays.
         r.monstre = 0x2a;
       },
       "in.quest:5: warning: this line matches no keyword and is ignored: \"MONSTRE: \" (MONSTRE: and PMONSTRE: must stand alone on their line, without blanks)\n"
       "in.quest:6: warning: this line matches no keyword and is ignored: \"3b\"\n"
       "in.quest:7: warning: this line matches no keyword and is ignored: \"PMONSTRE: \" (MONSTRE: and PMONSTRE: must stand alone on their line, without blanks)\n"
       "in.quest:8: warning: this line matches no keyword and is ignored: \"Q\"\n"},
      {"monster 31 is hexadecimal", "MONSTRE:\n31\n", [](quest_record& r) { r.monstre = 49; }},
      {"a CLIENT: line read as the monster", "MONSTRE:\nCLIENT:\nX\n", [](quest_record& r) { r.monstre = 12; },
       "in.quest:2: warning: MONSTRE: the hexadecimal number ends before \"LIENT:\", which is then read as a keyword line\n"
       "in.quest:2: warning: this line matches no keyword and is ignored: \"LIENT:\"\n"
       "in.quest:3: warning: this line matches no keyword and is ignored: \"X\"\n"},
      {"a DESCRIPTION: line read as the monster", "MONSTRE:\nDESCRIPTION:\nabc\n",
       [](quest_record& r) { r.monstre = 222; },
       "in.quest:2: warning: MONSTRE: the hexadecimal number ends before \"SCRIPTION:\", which is then read as a keyword line\n"
       "in.quest:2: warning: this line matches no keyword and is ignored: \"SCRIPTION:\"\n"
       "in.quest:3: warning: this line matches no keyword and is ignored: \"abc\"\n"},
      {"time after blank lines, then text after the number", "TEMPS:\n\n\n50 min\nTITLE:\nT\n",
       [](quest_record& r) {
         // The two blank lines are skipped, 50 gives 90000, and the number ends at the blank. What
         // is left, min, is then taken as a line of its own and draws the warning.
         r.temps = 90000;
         SET(title, "T");
       },
       "in.quest:4: warning: this line matches no keyword and is ignored: \"min\"\n"},
      {"a time that is not a number keeps the earlier one", "TEMPS:\n5\nTEMPS:\nsoon\n",
       [](quest_record& r) { r.temps = 9000; },
       "in.quest:4: warning: TEMPS: the value is not a number (found \"soon\"); the field keeps its value\n"
       "in.quest:4: warning: this line matches no keyword and is ignored: \"soon\"\n"},
      {"a number keyword followed by a keyword line", "TEMPS:\nTITLE:\nabc\n",
       [](quest_record& r) { SET(title, "abc"); },
       "in.quest:2: warning: TEMPS: the value is not a number (found \"TITLE:\"); the field keeps its value\n"},
      {"a text keyword takes a keyword line as its text", "TITLE:\nTEMPS:\n5\n",
       [](quest_record& r) { SET(title, "TEMPS:"); },
       "in.quest:2: warning: TITLE: the value \"TEMPS:\" holds the keyword TEMPS:; it is taken as text, not as a keyword\n"
       "in.quest:3: warning: this line matches no keyword and is ignored: \"5\"\n"},
      {"a blank value empties the field", "TITLE:\nOld\nTITLE:\n\nTEMPS:\n1\n",
       [](quest_record& r) { r.temps = 1800; }},
      {"last text without a line end keeps every character", "CLIENT:\nABC",
       [](quest_record& r) { SET(client, "ABC"); }},
      {"a later value replaces a longer one whole", "TITLE:\nABCDEFGH\nTITLE:\nXY\n",
       [](quest_record& r) { SET(title, "XY"); }},
      {"a 40-character title keeps 30; the rest is a keyword line", "TITLE:\n" + a31 + "TEMPS:\n5\n",
       [a31](quest_record& r) {
         // The text stops at 30 bytes. The byte after them, the line end when a text just fits, is
         // dropped whatever it is, here the 31st A.
         SET(title, a31.substr(0, 30));
         // After the dropped byte the line still holds TEMPS:, which is read as a keyword line and
         // takes the 5: 5 * 1800 = 9000.
         r.temps = 9000;
       },
       "in.quest:2: warning: TITLE: the text is cut to 30 bytes; the byte after them is dropped and the rest, \"TEMPS:\", is read as a keyword line\n"},
      {"texts at their widths",
       "WIN:\n" + std::string(32, 'w') + "\nFAIL:\n" + std::string(29, 'f') + "\nPMONSTRE:\n" +
           std::string(17, 'p') + "",
       [](quest_record& r) {
         // Exactly 32 bytes fit: the byte dropped after them is the line end, so no warning is
         // given.
         SET(win, std::string(32, 'w'));
         // Of 29 letters one is lost to the cut, and the line end follows at once, so the warning
         // speaks of no rest.
         SET(fail, std::string(28, 'f'));
         SET(pmonstre, std::string(16, 'p'));
       },
       "in.quest:4: warning: FAIL: the text is cut to 28 bytes; the byte after them is dropped\n"
       "in.quest:6: warning: PMONSTRE: the text is cut to 16 bytes; the byte after them is dropped\n"},
      {"NUL bytes in a value", std::string("TITLE:\n\0AB\0\nCLIENT:\n\0", 22),
       [](quest_record& r) {
         // NUL bytes are stored like other characters. Without the explicit length the literal
         // would make an empty string, and the row would expect an all-zero title.
         SET(title, std::string("\0AB\0", 4));
         SET(client, std::string("\0", 1));
       }},
      {"a NUL byte hides the rest of a keyword line", std::string("TI\0TLE:\nX\n", 10), [](quest_record&) {},
       "in.quest:1: warning: this line matches no keyword and is ignored: \"TI\\x00TLE:\"\n"
       "in.quest:2: warning: this line matches no keyword and is ignored: \"X\"\n"},
      {"numbers that do not fit keep their low 32 bits", "ETOILES:\n4294967299\nTEMPS:\n4294967297\nMONSTRE:\n1234567890\n",
       [](quest_record& r) {
         // 4294967299 is 2^32 + 3, so the low 32 bits give 3.
         r.etoiles = 3;
         // 4294967297 is 2^32 + 1, which leaves 1, and 1 * 1800 = 1800.
         r.temps = 1800;
         // Ten hexadecimal digits make 40 bits; the top two digits, 12, fall away.
         r.monstre = 0x34567890;
       }},
      {"a time past 24 bits and negative stars", "TEMPS:\n10000\nETOILES:\n-2\n",
       [](quest_record& r) {
         // 10000 * 1800 = 18000000, above the 16777215 that 24 bits hold. The record keeps the
         // product whole; cutting numbers to their stored bytes is left to the details writer.
         r.temps = 18000000;
         r.etoiles = -2;
       }},
      {"the description swallows the keywords after it", "ETOILES:\n2\nDESCRIPTION:\nabc\nETOILES:\n3\n",
       [](quest_record& r) {
         // The 3 after the second ETOILES: is description text, so the count read before the
         // description stands.
         r.etoiles = 2;
         SET(description, "abc\nETOILES:\n3");
       },
       "in.quest:5: warning: ETOILES: after DESCRIPTION: is description text, not a keyword (DESCRIPTION: must come last)\n"},
      {"description without a final line end", "DESCRIPTION:\nab\ncd", [](quest_record& r) { SET(description, "ab\ncd"); }},
      {"description with lone CRs", "DESCRIPTION:\na\rb\r\rc\r\r\n", [](quest_record& r) { SET(description, "abc"); }},
      {"a CR at the first byte of the description", "DESCRIPTION:\n\rabc\n", [](quest_record& r) { SET(description, "abc"); }},
      {"CRs count towards the 249 bytes kept", "DESCRIPTION:\n" + std::string(10, '\r') + std::string(300, 'a') + "\n",
       [](quest_record& r) { SET(description, std::string(239, 'a')); },
       "in.quest:2: warning: DESCRIPTION: the text is cut to 249 bytes; 61 more are dropped\n"},
      {"a cut inside a UTF-8 character", "CLIENT:\n" + std::string(15, 'c') + "\xc3\xa9x\n",
       [](quest_record& r) { SET(client, std::string(15, 'c') + "\xc3"); },
       "in.quest:2: warning: CLIENT: the text is cut to 16 bytes (the cut falls inside a UTF-8 character); the byte after them is dropped and the rest, \"x\", is read as a keyword line\n"
       "in.quest:2: warning: this line matches no keyword and is ignored: \"x\"\n"},
      {"248 bytes and a line end", "DESCRIPTION:\n" + std::string(248, 'e') + "\n",
       [](quest_record& r) { SET(description, std::string(248, 'e')); }},
      {"description keyword at the end of the file", "TITLE:\nT\nDESCRIPTION:\n", [](quest_record& r) { SET(title, "T"); }},
      {"a long description keeps 249 bytes", "DESCRIPTION:\n" + std::string(300, 'd') + "\n",
       [](quest_record& r) { SET(description, std::string(249, 'd')); },
       "in.quest:2: warning: DESCRIPTION: the text is cut to 249 bytes; 51 more are dropped\n"},
      {"249 bytes and a line end", "DESCRIPTION:\n" + std::string(249, 'e') + "\n",
       [](quest_record& r) { SET(description, std::string(249, 'e')); }},
      {"0x5 as a star count", "ETOILES:\n0x5\n", [](quest_record&) {},
       "in.quest:2: warning: this line matches no keyword and is ignored: \"x5\"\n"},
      {"a title cut between two UTF-8 characters", "TITLE:\n" + std::string(28, 'a') + "\xc3\xa9\xc3\xa9\n",
       [](quest_record& r) { SET(title, std::string(28, 'a') + "\xc3\xa9"); },
       "in.quest:2: warning: TITLE: the text is cut to 30 bytes; the byte after them is dropped and the rest, \"\xa9\", is read as a keyword line\n"
       "in.quest:2: warning: this line matches no keyword and is ignored: \"\xa9\"\n"},
      {"blanks after a monster number", "MONSTRE:\n1f  \n", [](quest_record& r) { r.monstre = 31; }},
      {"a text keyword on the last line", "\n\nTITLE:", [](quest_record&) {},
       "in.quest:3: warning: TITLE: has no value before the end of the file\n"},
      {"a number keyword before blank lines only", "TEMPS:\n\n\n", [](quest_record&) {},
       "in.quest:3: warning: TEMPS: has no value before the end of the file\n"},
      {"a number keyword before a line of blanks", "TEMPS:\n  \n", [](quest_record&) {},
       "in.quest:2: warning: TEMPS: has no value before the end of the file\n"},
      {"a keyword at the start of a long line past the description's end",
       "DESCRIPTION:\n" + std::string(300, 'd') + "\n" + "ETOILES: " + std::string(150, 'e') + "\nlast\n",
       [](quest_record& r) { SET(description, std::string(249, 'd')); },
       "in.quest:3: warning: ETOILES: after DESCRIPTION: is description text, not a keyword (DESCRIPTION: must come last)\n"
       "in.quest:2: warning: DESCRIPTION: the text is cut to 249 bytes; 216 more are dropped\n"},
      {"CR LF lines in the dropped rest count one byte each",
       "DESCRIPTION:\n" + std::string(300, 'd') + "\r\nx\r\n\r\nab\r\n",
       [](quest_record& r) { SET(description, std::string(249, 'd')); },
       "in.quest:2: warning: DESCRIPTION: the text is cut to 249 bytes; 57 more are dropped\n"},
      {"keywords in the dropped rest, after runs of empty and plain lines",
       "DESCRIPTION:\n" + std::string(300, 'd') + "\n" + std::string(1000, '\n') + "plain\nWIN:\n" +
           std::string(98, 'a') + "WIN:\n" + std::string(94, 'a') + "WIN:\n" + std::string(95, 'a') + "WIN:\n" +
           std::string(96, 'a') + "WIN:\n" +
           "MONSTRE:\r\nMONSTRE: \nPMONSTRE:\n" + std::string("TI\0TLE:\nTEMPS:\rx\n", 17) +
           "\r\r\nfail:" + std::string(200, 'f') + "\n\nlast client:",
       [](quest_record& r) { SET(description, std::string(249, 'd')); },
       "in.quest:1004: warning: WIN: after DESCRIPTION: is description text, not a keyword (DESCRIPTION: must come last)\n"
       "in.quest:1006: warning: WIN: after DESCRIPTION: is description text, not a keyword (DESCRIPTION: must come last)\n"
       "in.quest:1007: warning: WIN: after DESCRIPTION: is description text, not a keyword (DESCRIPTION: must come last)\n"
       "in.quest:1009: warning: MONSTRE: after DESCRIPTION: is description text, not a keyword (DESCRIPTION: must come last)\n"
       "in.quest:1011: warning: PMONSTRE: after DESCRIPTION: is description text, not a keyword (DESCRIPTION: must come last)\n"
       "in.quest:1013: warning: TEMPS: after DESCRIPTION: is description text, not a keyword (DESCRIPTION: must come last)\n"
       "in.quest:1015: warning: FAIL: after DESCRIPTION: is description text, not a keyword (DESCRIPTION: must come last)\n"
       "in.quest:1017: warning: CLIENT: after DESCRIPTION: is description text, not a keyword (DESCRIPTION: must come last)\n"
       "in.quest:2: warning: DESCRIPTION: the text is cut to 249 bytes; 1733 more are dropped\n"},
      {"a Ctrl-Z in the dropped rest ends it", "DESCRIPTION:\n" + std::string(300, 'd') + "\nab\x1a" "TITLE:\nx\n",
       [](quest_record& r) { SET(description, std::string(249, 'd')); },
       "in.quest:2: warning: DESCRIPTION: the text is cut to 249 bytes; 54 more are dropped\n"
       "in.quest:3: warning: a Ctrl-Z byte ends the file here; the text after it is not read\n"},
      {"Ctrl-Z ends the file", "TITLE:\nA\x1a" "B\nTEMPS:\n3\n", [](quest_record& r) { SET(title, "A"); },
       "in.quest:2: warning: a Ctrl-Z byte ends the file here; the text after it is not read\n"},
  };
}

// Compares field by field with EXPECT, so one wrong field does not hide the others in the output.
// Texts are compared over their full width, which also catches bytes left from an earlier value:
// after ABCDEFGH, a title of XY must have zeros where CDEFGH stood.
void expect_same(const quest_record& got, const quest_record& want) {
  // Takes the length explicitly: a string built from the pointer alone would stop at the first
  // NUL, and would run past a field that holds none.
  auto bytes = [](const char* f, size_t n) { return std::string(f, n); };
  EXPECT_EQ(got.monstre, want.monstre);
  EXPECT_EQ(bytes(got.title, sizeof got.title), bytes(want.title, sizeof want.title));
  EXPECT_EQ(got.temps, want.temps);
  EXPECT_EQ(bytes(got.win, sizeof got.win), bytes(want.win, sizeof want.win));
  EXPECT_EQ(bytes(got.fail, sizeof got.fail), bytes(want.fail, sizeof want.fail));
  EXPECT_EQ(bytes(got.pmonstre, sizeof got.pmonstre),
            bytes(want.pmonstre, sizeof want.pmonstre));
  EXPECT_EQ(bytes(got.client, sizeof got.client), bytes(want.client, sizeof want.client));
  EXPECT_EQ(bytes(got.description, sizeof got.description),
            bytes(want.description, sizeof want.description));
  EXPECT_EQ(got.etoiles, want.etoiles);
}

// Each row gets its own input, log and stream, so neither line numbers nor warnings carry over
// from one row to the next.
TEST(DetailsReader, FillsTheRecordAsTheFileSays) {
  for (const details_case& c : details_cases()) {
    SCOPED_TRACE(c.name);
    test_input in(c.text);
    diagnostic_log log;
    const zelvik_report report = log.report();
    auto s = std::make_unique<text_stream>();
    text_begin(*s, in.input, &report, ZELVIK_DETAILS_FILE);
    quest_record got, want;
    // Both records start the same way, so a field that neither the reader nor the row sets is
    // equal on both sides, while one the reader sets against the row's expectation shows up as a
    // difference.
    init_quest(got);
    init_quest(want);
    c.expect(want);
    read_details(*s, got);
    expect_same(got, want);
    EXPECT_EQ(log.warnings, c.warnings);
  }
}

}  // namespace

namespace {

// The record and the warnings of `text` read through an input that gives
// at most `chunk` bytes at a time (all at once when 0).
std::pair<quest_record, std::string> read_in_chunks(const std::string& text, size_t chunk) {
  test_input in(text, chunk);
  diagnostic_log log;
  const zelvik_report report = log.report();
  auto s = std::make_unique<text_stream>();
  text_begin(*s, in.input, &report, ZELVIK_DETAILS_FILE);
  quest_record r;
  init_quest(r);
  read_details(*s, r);
  // The record and the warnings are returned by value, since the log and the stream end with this
  // call.
  return {r, log.warnings};
}

// A description's dropped rest is passed over a window at a time where
// the stream has it at hand: wherever the window's edges fall, what it
// stores and says is what a reading byte by byte gives.
TEST(DetailsReader, TheDroppedRestReadsTheSameWhateverTheWindow) {
  // 260 letters are 11 more than the description keeps, so here the dropping has begun before the
  // rest starts, and the rest starts on a fresh line.
  const std::string kept = "DESCRIPTION:\n" + std::string(260, 'd') + "\n";
  const std::string rests[] = {
      std::string(5000, '\n') + "TITLE:\n",
      "a\r\nWIN:\r\nMONSTRE:\r\nb\r\n\r\n" + std::string(97, 'c') + "FAIL:\r\n",
      "x\ry\nWIN:\n\rWIN:\nz\r\r\nTEMPS:\n\r",
      std::string(98, 'e') + "\nCLIENT:\n" + std::string(99, 'e') + "\nCLIENT:\n" + std::string(100, 'e') +
          "\nCLIENT:\n" + std::string(101, 'e') + "\nCLIENT:",
      std::string(96, 'k') + "WIN:\n" + std::string(95, 'k') + "WIN:\r\n" + std::string(95, 'k') + "WIN:x\n",
      std::string("\0TITLE:\nab\0TITLE:\n\0\n:\n::\nE:\n", 28),
      "plain line\n" + std::string(70000, 'p') + "ETOILES:\nETOILES:\n" + std::string(3000, '\n') + "etoiles:",
      "MONSTRE:\nMONSTRE:\r\nMONSTRE: \n pmonstre:\nPMONSTRE:\r\r\n",
      "a\nb\x1a\nTITLE:\n",
      "\r\n\r\n\r\n\r\nWIN:\r\n\r",
      "no end of line TITLE:",
      "",
  };
  for (const std::string& rest : rests) {
    // The second start has exactly 249 letters and no line end, so the first byte of the rest is
    // the first past the limit and continues the letters' line. A MONSTRE: at the head of the rest
    // stands alone after the first start but not after this one, so the expected result is worked
    // out for each start.
    for (const std::string& start : {kept, "DESCRIPTION:\n" + std::string(249, 'd')}) {
      const std::string text = start + rest;
      // Shows the first 60 bytes only, since one of the rests is over 70000 bytes long.
      SCOPED_TRACE(quoted(std::string_view(rest).substr(0, 60)));
      // The yardstick is the same text given one byte at a time. This test therefore checks that
      // the readings agree; what the right record and warnings are is fixed by the table in the
      // test above.
      const auto [want, want_warnings] = read_in_chunks(text, 1);
      // The sizes move the edges of the pieces through the text: 2 can part a CR from its LF, 7
      // splits the 13 bytes of the DESCRIPTION: line, and even 4096 spreads the line of 70000
      // letters over many pieces. 0 gives everything at once.
      for (size_t chunk : {0, 2, 7, 99, 100, 101, 4096}) {
        SCOPED_TRACE(chunk);
        const auto [got, warnings] = read_in_chunks(text, chunk);
        expect_same(got, want);
        EXPECT_EQ(warnings, want_warnings);
      }
    }
  }
}

}  // namespace
