// The details reader: each details file of the table is read into a
// quest_record, and built through the real binary for both games.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>

#include "test_support.h"

namespace {

// A case names only the fields its text changes, since expect starts from a cleared record and
// each other byte is then compared with zero.
struct details_case {
  const char* name;
  std::string text;
  std::function<void(quest_record&)> expect;  // applied to a zero record
  bool description = false;                   // a DESCRIPTION: line was met
};

// Clears the whole field first and copies by count, so NUL bytes inside value are kept and the
// rest of the field is zero. value must not be longer than size.
void set_text(char* field, size_t size, const std::string& value) {
  std::memset(field, 0, size);
  std::memcpy(field, value.data(), value.size());
}
// Needs a quest_record named r in scope, as each expect function has. sizeof gives the width of
// the array itself.
#define SET(field, value) set_text(r.field, sizeof r.field, value)

// The one table behind both tests below: the first reads each text directly, the second passes it
// through a build for each game.
std::vector<details_case> details_cases() {
  // 31 characters fill one read of the title exactly, which is the case where the last character
  // gives way to the terminator.
  const std::string a31(31, 'A');
  return {
      {"no keywords", "hello\nworld\n", [](quest_record&) {}},
      {"every keyword",
       "TITLE:\nTraining\nTEMPS:\n50\nMONSTRE:\n1f\nETOILES:\n6\nCLIENT:\nGuild\nPMONSTRE:\nRathalos\n"
       "WIN:\nSlay it\nFAIL:\nTime out\nDESCRIPTION:\nLine one\nLine two\n",
       [](quest_record& r) {
         SET(title, "Training");
         // The number is multiplied by 1800: 50 * 1800 = 90000.
         r.temps = 90000;
         // The monster is read as hexadecimal: 1f is 1 * 16 + 15 = 31.
         r.monstre = 31;
         r.etoiles = 6;
         SET(client, "Guild");
         SET(pmonstre, "Rathalos");
         SET(win, "Slay it");
         SET(fail, "Time out");
         // The line end between the two lines stays; the final one becomes the terminator.
         SET(description, "Line one\nLine two");
       },
       true},
      {"CR LF line ends", "Title:\r\nAbc\r\nMONSTRE:\r\n0x1F\r\nTEMPS:\r\n\r\n2\r\n",
       [](quest_record& r) {
         SET(title, "Abc");
         // MONSTRE: must match the whole line with a bare line feed, so this passes only if CR LF
         // reaches the reader as one line end. The 0x prefix is accepted too.
         r.monstre = 31;
         r.temps = 3600;
       }},
      {"lower case and embedded keywords", "title:\nlow\nSUBTITLE:\nsub\nMy Client: below\nCl\n",
       [](quest_record& r) {
         // SUBTITLE: contains TITLE:, so its value replaces the earlier "low".
         SET(title, "sub");
         // The keyword is found inside the line after upper-casing. The word "below" on that line
         // is ignored, as the value comes from the next line.
         SET(client, "Cl");
       }},
      {"FAIL: and WIN: on one line", "FAIL: WIN:\nfailed\nwon\n",
       [](quest_record& r) {
         // One line can match several keywords. FAIL: is tested before WIN:, so fail takes the
         // first line after it and win the second, whatever their order on the keyword line.
         SET(fail, "failed");
         SET(win, "won");
       }},
      {"keyword on the last line", "TITLE:\nX\nTITLE:", [](quest_record& r) { SET(title, "X"); }},
      {"whole-line monster keywords", "PMONSTRE:\nP\nMONSTRE:\n2a\nMONSTRE: \n3b\nPMONSTRE: \nQ\n",
       [](quest_record& r) {
         // These two keywords are compared with the whole line. PMONSTRE: therefore does not also
         // set the monster, and a space after the colon makes the line no keyword, so 3b and Q are
         // passed over.
         SET(pmonstre, "P");
         r.monstre = 0x2a;
       }},
      {"monster 31 is hexadecimal", "MONSTRE:\n31\n", [](quest_record& r) { r.monstre = 49; }},
      {"a CLIENT: line read as the monster", "MONSTRE:\nCLIENT:\nX\n", [](quest_record& r) { r.monstre = 12; }},
      {"a DESCRIPTION: line read as the monster", "MONSTRE:\nDESCRIPTION:\nabc\n",
       [](quest_record& r) { r.monstre = 222; }},
      {"time after blank lines, then text after the number", "TEMPS:\n\n\n50 min\nTITLE:\nT\n",
       [](quest_record& r) {
         // The blank lines are skipped before the number. What follows 50 on its line matches no
         // keyword, so the title after it is still found.
         r.temps = 90000;
         SET(title, "T");
       }},
      {"a time that is not a number keeps the earlier one", "TEMPS:\n5\nTEMPS:\nsoon\n",
       [](quest_record& r) { r.temps = 9000; }},
      {"a number keyword followed by a keyword line", "TEMPS:\nTITLE:\nabc\n",
       [](quest_record& r) { SET(title, "abc"); }},
      {"a text keyword takes a keyword line as its text", "TITLE:\nTEMPS:\n5\n",
       [](quest_record& r) { SET(title, "TEMPS:"); }},
      {"a blank value empties the field", "TITLE:\nOld\nTITLE:\n\nTEMPS:\n1\n",
       [](quest_record& r) { r.temps = 1800; }},
      {"last text without a line end keeps every character", "CLIENT:\nABC",
       [](quest_record& r) { SET(client, "ABC"); }},
      {"a later value replaces a longer one whole", "TITLE:\nABCDEFGH\nTITLE:\nXY\n",
       [](quest_record& r) { SET(title, "XY"); }},
      {"a 40-character title keeps 30; the rest is a keyword line", "TITLE:\n" + a31 + "TEMPS:\n5\n",
       [a31](quest_record& r) {
         // The read stops after 31 characters and the last becomes the terminator, leaving 30. The
         // stream then stands at TEMPS:, which is taken as a keyword line, and 5 * 1800 = 9000.
         SET(title, a31.substr(0, 30));
         r.temps = 9000;
       }},
      {"texts at their widths",
       "WIN:\n" + std::string(32, 'w') + "\nFAIL:\n" + std::string(29, 'f') + "\nPMONSTRE:\n" +
           std::string(17, 'p') + "",
       [](quest_record& r) {
         // 32 letters and the line end are 33 characters, the most one read takes here; only the
         // line end is dropped.
         SET(win, std::string(32, 'w'));
         // 29 letters fill the read before the line end is reached, so the last letter is lost.
         // The line end left behind is read as an empty line that matches nothing.
         SET(fail, std::string(28, 'f'));
         // Reaching the width costs a character even at the end of the file: 17 letters are read
         // and 16 stay.
         SET(pmonstre, std::string(16, 'p'));
       }},
      {"NUL bytes in a value", std::string("TITLE:\n\0AB\0\nCLIENT:\n\0", 22),
       [](quest_record& r) {
         // The value is copied by its count and not up to its first NUL, so the letters after the
         // leading NUL are kept.
         SET(title, std::string("\0AB\0", 4));
         SET(client, std::string("\0", 1));
       }},
      {"a NUL byte hides the rest of a keyword line", std::string("TI\0TLE:\nX\n", 10), [](quest_record&) {}},
      {"numbers that do not fit keep their low 32 bits", "ETOILES:\n4294967299\nTEMPS:\n4294967297\nMONSTRE:\n1234567890\n",
       [](quest_record& r) {
         // 4294967299 is 2^32 + 3, so 3 is left.
         r.etoiles = 3;
         // 2^32 + 1 is cut to 1 before the multiplication, which gives 1800.
         r.temps = 1800;
         // Ten hexadecimal digits are read and the last eight stay.
         r.monstre = 0x34567890;
       }},
      {"a time past 24 bits and negative stars", "TEMPS:\n10000\nETOILES:\n-2\n",
       [](quest_record& r) {
         // 10000 * 1800 is above 2^24 - 1 = 16777215. The record holds it whole; the cut to fewer
         // bytes happens only when it is written.
         r.temps = 18000000;
         r.etoiles = -2;
       }},
      {"the description swallows the keywords after it", "ETOILES:\n2\nDESCRIPTION:\nabc\nETOILES:\n3\n",
       [](quest_record& r) {
         // The second ETOILES: line is already description text, so the 3 never reaches the stars.
         r.etoiles = 2;
         SET(description, "abc\nETOILES:\n3");
       },
       true},
      {"description without a final line end", "DESCRIPTION:\nab\ncd", [](quest_record& r) { SET(description, "ab\ncd"); },
       true},
      {"description with lone CRs", "DESCRIPTION:\na\rb\r\rc\r\r\n", [](quest_record& r) { SET(description, "a\rb\r\rc\r"); },
       true},
      {"description keyword at the end of the file", "TITLE:\nT\nDESCRIPTION:\n", [](quest_record& r) { SET(title, "T"); },
       true},
      {"a long description keeps 249 bytes", "DESCRIPTION:\n" + std::string(300, 'd') + "\n",
       [](quest_record& r) { SET(description, std::string(249, 'd')); }, true},
      {"249 bytes and a line end", "DESCRIPTION:\n" + std::string(249, 'e') + "\n",
       [](quest_record& r) { SET(description, std::string(249, 'e')); }, true},
      {"Ctrl-Z ends the file", "TITLE:\nA\x1a" "B\nTEMPS:\n3\n", [](quest_record& r) { SET(title, "A"); }},
  };
}

// Compares each text at its full width, so bytes left behind the terminator by an earlier, longer
// value fail the test. Going field by field names the one that differs and leaves out any padding.
void expect_same(const quest_record& got, const quest_record& want) {
  auto bytes = [](const char* f, size_t n) { return std::string(f, n); };
  EXPECT_EQ(got.monstre, want.monstre);
  EXPECT_EQ(bytes(got.title, sizeof got.title), bytes(want.title, sizeof want.title));
  EXPECT_EQ(got.temps, want.temps);
  EXPECT_EQ(bytes(got.win, sizeof got.win), bytes(want.win, sizeof want.win));
  EXPECT_EQ(bytes(got.fail, sizeof got.fail), bytes(want.fail, sizeof want.fail));
  EXPECT_EQ(bytes(got.pmonstre, sizeof got.pmonstre), bytes(want.pmonstre, sizeof want.pmonstre));
  EXPECT_EQ(bytes(got.client, sizeof got.client), bytes(want.client, sizeof want.client));
  EXPECT_EQ(bytes(got.description, sizeof got.description),
            bytes(want.description, sizeof want.description));
  EXPECT_EQ(got.etoiles, want.etoiles);
}

TEST(DetailsReader, FillsTheRecordAsTheFileSays) {
  scratch_dir dir;
  for (const details_case& c : details_cases()) {
    SCOPED_TRACE(c.name);
    write_file(dir / "in.quest", c.text);
    text_stream in;
    ASSERT_TRUE(text_open(in, (dir / "in.quest").c_str()));
    quest_record got, want;
    // The reader touches only the fields whose keywords it meets, so without this the others would
    // hold indeterminate bytes.
    init_quest(got);
    init_quest(want);
    c.expect(want);
    // The result says that the keyword was met, not that text followed it: a file ending right
    // after DESCRIPTION: gives true and an empty field.
    EXPECT_EQ(read_details(in, got), c.description);
    expect_same(got, want);
  }
}

TEST(DetailsReader, QuestFilesCarryTheDetails) {
  const std::string tpl3 = pattern_bytes(4096, 31), tplU = pattern_bytes(4096, 32);
  scratch_dir dir;
  install_templates(dir, tpl3, tplU);
  for (const details_case& c : details_cases()) {
    SCOPED_TRACE(c.name);
    quest_record want;
    init_quest(want);
    c.expect(want);
    build_result b3 = build_quest(dir, "-3", "0\n", c.text);
    EXPECT_EQ(b3.run.status, 0);
    // The whole output is compared, so a wrong byte outside the details fails the test too.
    EXPECT_EQ(b3.output, with_details(tpl3, game::mhp3rd, want));
    build_result bU = build_quest(dir, "-U", "0\n", c.text);
    EXPECT_EQ(bU.run.status, 0);
    EXPECT_EQ(bU.output, with_details(tplU, game::mhfu, want));
  }
}

TEST(DetailsReader, CarriageReturnRemoval) {
  // The array has no terminator, so the checks build their strings with an explicit length.
  char data[8] = {'a', '\r', 'b', '\r', 'c', 'd', '\r', 'e'};
  // One call removes one carriage return, the last: e moves from index 6 + 1 to 6 and a NUL fills
  // the end.
  EXPECT_EQ(suppr_chario(data, 8), 1);
  EXPECT_EQ(std::string(data, 8), std::string("a\rb\rcde\0", 8));
  // Two are left, so two calls return 1 and the third returns 0, which ends the loop.
  while (suppr_chario(data, 8) != 0) {
  }
  EXPECT_EQ(std::string(data, 8), std::string("abcde\0\0\0", 8));
  char cr[2] = {'\r', 'x'};
  // With length 0 no byte is looked at, although the first one is a carriage return.
  EXPECT_EQ(suppr_chario(cr, 0), 0);
  EXPECT_EQ(std::string(cr, 2), "\rx");
}

}  // namespace
