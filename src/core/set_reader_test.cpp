// The set file reader: what each layout of a set file puts into which
// slot, and what it says about it.
#include "set_reader.h"

#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <optional>

#include "test_support.h"
#include "text_writer.h"

namespace {

// Joins the `n` values with single blanks and ends the line with "\n", with no blank before it.
// `n` must not exceed the length of the array behind `v`; `shown` passes 5 for the armour pieces
// and 6 for the weapon.
std::string values_line(const int32_t* v, int n) {
  std::string line;
  for (int i = 0; i < n; ++i) {
    if (i > 0) line += ' ';
    line += std::to_string(v[i]);
  }
  return line + "\n";
}

// A well-formed block for `r`.
// One block of the set text writer, under `header`.
std::string block_text(const set_record& r, const std::string& header = "BEGIN SET:") {
  // The block comes from the real set writer, so reader and writer are tested against the same
  // text form. The writer's output starts with a count line and a numbered header; both are
  // checked, then cut off and replaced by `header`, so that blocks can be joined behind a count
  // line of the test's own.
  zelvik_sets one{};
  one.found[0] = 1;
  one.slots[0] = r;
  const std::string text = write_set_text(one, nullptr);
  const std::string first = "1\nBEGIN SET: 1\n";
  EXPECT_EQ(text.substr(0, first.size()), first);
  return header + "\n" + text.substr(first.size());
}

// Changes the first occurrence only. A text without `from` fails the test and comes back
// unchanged: without that check a case whose pattern no longer matches the block would quietly
// test the unedited text.
std::string replaced(std::string text, const std::string& from, const std::string& to) {
  size_t at = text.find(from);
  EXPECT_NE(at, std::string::npos) << from;
  if (at != std::string::npos) text.replace(at, from.size(), to);
  return text;
}

// Everything from `from` on in the block is cut off.
std::string cut_at(const std::string& text, const std::string& from) {
  // If `from` does not occur, find returns npos and substr keeps the whole text.
  return text.substr(0, text.find(from));
}

// The cast to unsigned char comes first because std::tolower is undefined for negative values,
// which a plain char can hold.
std::string lower(std::string text) {
  for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return text;
}

// Objects of one source file are initialised in the order they are declared, so the records must
// stand above the blocks built from them. With three items each, the blocks have 18 lines, a
// length the line numbers in the expected warnings rely on.
const set_record S1 = sample_set(1, 3), S2 = sample_set(2, 3), S3 = sample_set(3, 3);
const set_record S4 = sample_set(4, 3), S5 = sample_set(5, 3);
const std::string B1 = block_text(S1), B2 = block_text(S2), B3 = block_text(S3);
const std::string B4 = block_text(S4), B5 = block_text(S5);

// Gives the state in which `read` hands each record to the reader, so it is also the expected
// result when a block has a header but no piece can be read.
set_record empty_set() {
  set_record r;
  init_set(r);
  return r;
}

// `r` with only the pieces named kept; the others, and the items, zero.
set_record only_torse(set_record r) {
  // This is what remains when one stray line follows the TORSE: values. A failed label check uses
  // up one line, but a piece takes two lines in the file, so the reader falls further behind: it
  // looks for GANTS: on the stray line, for TAILLE: on the GANTS: line, for JAMBES: on the values
  // after that, and no later label ever matches.
  set_record z = empty_set();
  std::copy(std::begin(r.torse), std::end(r.torse), z.torse);
  return z;
}

// Works on a copy, so a case can state its expected record as a short difference from S1 while S1
// itself stays as it was.
template <typename F>
set_record edit(set_record r, F f) {
  f(r);
  return r;
}

using slots = std::vector<std::optional<set_record>>;  // nullopt: no block, the template's bytes stay

// One file text and everything the reader must make of it. `expected` may be shorter than kSlots:
// slots past its end count as having no block, just like nullopt. The two message strings are
// compared whole, so leaving `warnings` at its default demands that the file causes none.
struct reader_case {
  const char* name;
  std::string text;
  slots expected;
  std::string messages;  // the skipped slots, as the command line prints them
  std::string warnings = "";  // the warnings, as the command line prints them
};

// Writes one pair to a line, each quantity 500 above its item number: items_pairs(1, 20) runs from
// "1,501" to "20,520". The expected records repeat this as {i + 1, i + 501} with i counted from 0.
std::string items_pairs(int from, int count) {
  std::string t;
  for (int i = from; i < from + count; ++i) t += std::to_string(i) + "," + std::to_string(i + 500) + "\n";
  return t;
}

std::vector<reader_case> reader_cases() {
  // Must match the end of B1 character for character, since `replaced` and `cut_at` search for it.
  const std::string items1 = "OBJETS:\n3\n300,10\n301,11\n302,12\n";
  return {
      {"count 0", "0\n" + B1, {}, "",
           "in.set:2: warning: 1 more \"BEGIN SET:\" block after the 0 the count line announces is not read\n"},
      {"empty file", "", {}, ""},
      {"five blocks", "5\n" + B1 + B2 + B3 + B4 + B5, {S1, S2, S3, S4, S5}, ""},
      {"two blocks leave the other slots", "2\n" + B1 + B2 + B3, {S1, S2}, "",
           "in.set:38: warning: 1 more \"BEGIN SET:\" block after the 2 the count line announces is not read\n"},
      {"five announced, four given", "5\n" + B1 + B2 + B3 + B4, {S1, S2, S3, S4}, "No Set 5\n",
           "in.set:73: warning: set 5 does not begin with a \"BEGIN SET:\" line (found the end of the file); the slot is skipped\n"},
      {"file ends after a header", "2\nBEGIN SET: 1\n", {empty_set()}, "No Set 2\n",
           "in.set:2: warning: set 1: the file ends where \"TORSE:\" is due; the rest of the set stays zero\n"
           "in.set:2: warning: set 2 does not begin with a \"BEGIN SET:\" line (found the end of the file); the slot is skipped\n"},
      {"CR LF line ends", with_crlf("3\n" + B1 + B2 + B3), {S1, S2, S3}, ""},
      {"a negative count with one complete block", "-1\n" + B1, {}, ""},
      {"a TAB before the count", "\t2\n" + B1 + B2, {S1, S2}, ""},
      {"blanks before the count", "  2\n" + B1 + B2, {S1, S2}, ""},
      {"a long count line", "1 " + std::string(70, 'n') + "\n" + B1, {S1}, "",
       "in.set:1: warning: the count line holds more than the count: \"1 " + std::string(58, 'n') +
           "...\"; only the number 1 is read\n"},
      {"an item count above twenty with twenty items", "1\n" + replaced(B1, "OBJETS:\n3\n300,10\n301,11\n302,12\n",
                                                                          "OBJETS:\n25\n" + items_pairs(1, 20)),
       {edit(S1, [](set_record& r) {
          // The stored count is cut from 25 to 20, the room in a record. The reader still tries
          // the 21st pair, because more pairs may follow that have to be passed over, and the
          // warning comes from that attempt.
          r.nb_objets = 20;
          for (int i = 0; i < 20; ++i) r.objets[i] = {i + 1, i + 501};
        })},
       "", "in.set:37: warning: item 21 of 25 is not a number (found the end of the file); it stays zero\n"},
      {"a lone CR between the values of a piece", "1\n" + replaced(B1, "1001 1002", "1001\r1002"), {S1}, ""},
      {"a piece with a value too many", "1\n" + replaced(B1, "1001 1002 1003 1004 1005\n", "1001 1002 1003 1004 1005 0\n"),
       {only_torse(S1)}, "",
       "in.set:4: warning: TORSE: takes 5 values; the rest, \"0\", is read as the next line of the set\n"
       "in.set:4: warning: set 1: expected \"GANTS:\" (found \"0\"); the piece stays zero\n"
       "in.set:5: warning: set 1: expected \"TAILLE:\" (found \"GANTS:\"); the block is out of step since an earlier line; the piece stays zero\n"
       "in.set:6: warning: set 1: expected \"JAMBES:\" (found \"1101 1102 1103 1104 1105\"); the piece stays zero\n"
       "in.set:7: warning: set 1: expected \"CASQUE:\" (found \"TAILLE:\"); the block is out of step since an earlier line; the piece stays zero\n"
       "in.set:8: warning: set 1: expected \"ARME:\" (found \"1201 1202 1203 1204 1205\"); the piece stays zero\n"
       "in.set:9: warning: set 1: expected \"OBJETS:\" (found \"JAMBES:\"); the block is out of step since an earlier line; the piece stays zero\n"
       "in.set:10: warning: the rest of the line after set 1's last item, \"1301 1302 1303 1304 1305\", is ignored\n"},
      {"count line with a blank and a CR LF", "2 \r\n" + B1 + B2, {S1, S2}, ""},
      {"count written 02", "02\n" + B1 + B2, {S1, S2}, ""},
      {"a CR before the count", "\r2\n" + B1 + B2, {S1, S2}, ""},
      {"count line with text after the count", "2 sets\r\n" + B1 + B2, {S1, S2}, "",
       "in.set:1: warning: the count line holds more than the count: \"2 sets\"; only the number 2 is read\n"},
      {"blank line where a header is due", "2\n\n" + B1, {std::nullopt, S1}, "No Set 1\n",
           "in.set:2: warning: set 1 does not begin with a \"BEGIN SET:\" line (found a blank line); the slot is skipped\n"},
      {"lower case labels and headers", lower("2\n" + B1 + block_text(S2, "  Begin Set: #2 (lance)")),
       {S1, S2}, ""},
      {"label with a trailing blank", "2\n" + replaced(B1, "GANTS:\n", "GANTS: \n") + B2,
       {only_torse(S1)}, "No Set 2\n",
           "in.set:5: warning: set 1: expected \"GANTS:\" (found \"GANTS: \"); the label must stand alone on its line, without blanks; the piece stays zero\n"
           "in.set:6: warning: set 1: expected \"TAILLE:\" (found \"1101 1102 1103 1104 1105\"); the piece stays zero\n"
           "in.set:7: warning: set 1: expected \"JAMBES:\" (found \"TAILLE:\"); the block is out of step since an earlier line; the piece stays zero\n"
           "in.set:8: warning: set 1: expected \"CASQUE:\" (found \"1201 1202 1203 1204 1205\"); the piece stays zero\n"
           "in.set:9: warning: set 1: expected \"ARME:\" (found \"JAMBES:\"); the block is out of step since an earlier line; the piece stays zero\n"
           "in.set:10: warning: set 1: expected \"OBJETS:\" (found \"1301 1302 1303 1304 1305\"); the piece stays zero\n"
           "in.set:11: warning: the rest of the line after set 1's last item, \"CASQUE:\", is ignored\n"
           "in.set:12: warning: set 2 does not begin with a \"BEGIN SET:\" line (found \"1401 1402 1403 1404 1405\"); the slot is skipped\n"
           "in.set:20: warning: 1 more \"BEGIN SET:\" block after the 2 the count line announces is not read\n"},
      {"indented TORSE", "1\n" + replaced(B1, "TORSE:\n", "  TORSE:\n"), {empty_set()}, "",
           "in.set:3: warning: set 1: expected \"TORSE:\" (found \"  TORSE:\"); the label must stand alone on its line, without blanks; the piece stays zero\n"
           "in.set:4: warning: set 1: expected \"GANTS:\" (found \"1001 1002 1003 1004 1005\"); the piece stays zero\n"
           "in.set:5: warning: set 1: expected \"TAILLE:\" (found \"GANTS:\"); the block is out of step since an earlier line; the piece stays zero\n"
           "in.set:6: warning: set 1: expected \"JAMBES:\" (found \"1101 1102 1103 1104 1105\"); the piece stays zero\n"
           "in.set:7: warning: set 1: expected \"CASQUE:\" (found \"TAILLE:\"); the block is out of step since an earlier line; the piece stays zero\n"
           "in.set:8: warning: set 1: expected \"ARME:\" (found \"1201 1202 1203 1204 1205\"); the piece stays zero\n"
           "in.set:9: warning: set 1: expected \"OBJETS:\" (found \"JAMBES:\"); the block is out of step since an earlier line; the piece stays zero\n"
           "in.set:10: warning: the rest of the line after set 1's last item, \"1301 1302 1303 1304 1305\", is ignored\n"},
      {"fewer values than a piece takes", "1\n" + replaced(B1, "1001 1002 1003 1004 1005\n", "1001 1002 1003\n"),
       {edit(S1, [](set_record& r) { r.torse[3] = r.torse[4] = 0; })}, "",
           "in.set:5: warning: TORSE: value 4 of 5 is not a number (found \"GANTS:\"); it stays zero\n"},
      {"a lone sign among the values", "1\n" + replaced(B1, "1001 1002 1003 1004 1005\n", "1001 1002 - 1003 1004\n"),
       {edit(S1, [](set_record& r) {
         // The sign is used up as the third value and leaves a zero, so 1003 and 1004 move on to
         // places four and five. That makes five values on the line, and the labels after it stay
         // in step.
         r.torse[2] = 0;
         r.torse[3] = 1003;
         r.torse[4] = 1004;
       })},
       "",
       "in.set:4: warning: TORSE: value 3 of 5 is not a number (found \" 1003 1004\"); it stays zero\n"},
      {"more values than a piece takes", "1\n" + replaced(B1, "1004 1005\n", "1004 1005 9\n"),
       {only_torse(S1)}, "",
           "in.set:4: warning: TORSE: takes 5 values; the rest, \"9\", is read as the next line of the set\n"
           "in.set:4: warning: set 1: expected \"GANTS:\" (found \"9\"); the piece stays zero\n"
           "in.set:5: warning: set 1: expected \"TAILLE:\" (found \"GANTS:\"); the block is out of step since an earlier line; the piece stays zero\n"
           "in.set:6: warning: set 1: expected \"JAMBES:\" (found \"1101 1102 1103 1104 1105\"); the piece stays zero\n"
           "in.set:7: warning: set 1: expected \"CASQUE:\" (found \"TAILLE:\"); the block is out of step since an earlier line; the piece stays zero\n"
           "in.set:8: warning: set 1: expected \"ARME:\" (found \"1201 1202 1203 1204 1205\"); the piece stays zero\n"
           "in.set:9: warning: set 1: expected \"OBJETS:\" (found \"JAMBES:\"); the block is out of step since an earlier line; the piece stays zero\n"
           "in.set:10: warning: the rest of the line after set 1's last item, \"1301 1302 1303 1304 1305\", is ignored\n"},
      {"a piece left out loses the next one too", "1\n" + replaced(B1, "GANTS:\n1101 1102 1103 1104 1105\n", ""),
       {edit(S1, [](set_record& r) {
         // Two pieces are lost for one left out. The check for GANTS: uses up the TAILLE: line and
         // the check for TAILLE: uses up the values below it. Those two lines make up for the two
         // missing ones, so JAMBES: is found in its place and the rest of the set is read
         // normally.
         for (int i = 0; i < 5; ++i) r.gants[i] = r.taille[i] = 0;
       })},
       "",
           "in.set:5: warning: set 1: expected \"GANTS:\" (found \"TAILLE:\"); the block is out of step since an earlier line; the piece stays zero\n"
           "in.set:6: warning: set 1: expected \"TAILLE:\" (found \"1201 1202 1203 1204 1205\"); the piece stays zero\n"},
      {"values spread over lines", "1\n" + replaced(B1, "1001 1002 1003 1004 1005\n", "1001\n1002\n\n1003 1004\n 1005\n\n  "),
       {S1}, ""},
      {"values that do not fit", "1\n" + replaced(B1, "1001 1002 1003 1004 1005\n", "65537 4294967297 -65536 99999999999 0\n"),
       {edit(S1, [](set_record& r) {
         // A value keeps its low 32 bits. 65537 and -65536 fit and stay whole, since cutting to 16
         // bits is left to the set writer. 4294967297 is 2^32 + 1 and leaves 1; 99999999999 less
         // 23 * 2^32 leaves 1215752191.
         r.torse[0] = 65537;
         r.torse[1] = 1;
         r.torse[2] = -65536;
         r.torse[3] = 1215752191;
         r.torse[4] = 0;
       })},
       ""},
      {"negative values and a negative item count",
       "2\n" + replaced(replaced(B1, "1001 1002 1003 1004 1005\n", "-1 -2 -3 -4 -5\n"), items1, "OBJETS:\n-2\n\n") + B2,
       {edit(S1, [](set_record& r) {
          for (int i = 0; i < 5; ++i) r.torse[i] = -1 - i;
          // A count below zero is stored as 0. The record still holds the pairs of S1, but `shown`
          // prints no pair past the count, so they do not take part in the comparison.
          r.nb_objets = 0;
        }),
        S2},
       ""},
      {"a pair without its comma", "2\n" + replaced(B1, items1, "OBJETS:\n2\n10 20\n30,40\n") + B2,
       {edit(S1, [](set_record& r) {
          // Without a comma the number after 10 is not taken as its quantity but as the next item:
          // 10 and 20 use up the count of 2, and "30,40" is left over as the rest of the line. Set
          // 2 then starts on a line of its own and is read in full.
          r.nb_objets = 2;
          r.objets[0] = {10, 0};
          r.objets[1] = {20, 0};
        }),
        S2},
       "",
           "in.set:17: warning: item 1: no comma after the item number (found \"20\"); its quantity stays zero\n"
           "in.set:18: warning: item 2: no comma after the item number (found \"30,40\"); its quantity stays zero\n"
           "in.set:18: warning: the rest of the line after set 1's last item, \"30,40\", is ignored\n"},
      {"pairs on the count line", "3\n" + replaced(B1, items1, "OBJETS:\n2 10,20 30,40\n") + B2 + B3,
       {edit(S1, [](set_record& r) {
         // The record keeps the announced count of 2 with zero pairs. The search for item 1 runs
         // on to the header of set 2, and that line is then dropped as the rest of set 1. Sets 2
         // and 3 each test just one line for a header, TORSE: and its values, so both are skipped
         // although their blocks are complete.
         r.nb_objets = 2;
         r.objets[0] = r.objets[1] = {0, 0};
       })},
       "No Set 2\nNo Set 3\n",
           "in.set:16: warning: the item count line holds more than the count: \"2 10,20 30,40\"; the items on it are lost (put each item on a line of its own after the count)\n"
           "in.set:17: warning: item 1 of 2 is not a number (found \"BEGIN SET:\"); it stays zero\n"
           "in.set:17: warning: this line is read as the end of set 1, so the block it begins is lost\n"
           "in.set:18: warning: set 2 does not begin with a \"BEGIN SET:\" line (found \"TORSE:\"); the slot is skipped\n"
           "in.set:19: warning: set 3 does not begin with a \"BEGIN SET:\" line (found \"2001 2002 2003 2004 2005\"); the slot is skipped\n"
           "in.set:35: warning: 1 more \"BEGIN SET:\" block after the 3 the count line announces is not read\n"},
      {"item count 0 right before the next header", "2\n" + replaced(B1, items1, "OBJETS:\n0\n") + B2,
       {edit(S1, [](set_record& r) { r.nb_objets = 0; })}, "No Set 2\n",
           "in.set:17: warning: this line is read as the end of set 1, so the block it begins is lost (after an item count of 0, leave a blank line)\n"
           "in.set:18: warning: set 2 does not begin with a \"BEGIN SET:\" line (found \"TORSE:\"); the slot is skipped\n"},
      {"item count 0 and a blank line", "2\n" + replaced(B1, items1, "OBJETS:\n0\n\n") + B2,
       {edit(S1, [](set_record& r) { r.nb_objets = 0; }), S2}, ""},
      {"fewer pairs than the count", "3\n" + replaced(B1, items1, "OBJETS:\n3\n1,2\n3,4\n") + B2 + B3,
       {edit(S1, [](set_record& r) {
         // The count stays 3 even though two pairs were found; the third is zero. As above, the
         // search for the missing pair swallows the next header and costs both following sets.
         r.objets[0] = {1, 2};
         r.objets[1] = {3, 4};
         r.objets[2] = {0, 0};
       })},
       "No Set 2\nNo Set 3\n",
           "in.set:19: warning: item 3 of 3 is not a number (found \"BEGIN SET:\"); it stays zero\n"
           "in.set:19: warning: this line is read as the end of set 1, so the block it begins is lost\n"
           "in.set:20: warning: set 2 does not begin with a \"BEGIN SET:\" line (found \"TORSE:\"); the slot is skipped\n"
           "in.set:21: warning: set 3 does not begin with a \"BEGIN SET:\" line (found \"2001 2002 2003 2004 2005\"); the slot is skipped\n"
           "in.set:37: warning: 1 more \"BEGIN SET:\" block after the 3 the count line announces is not read\n"},
      // The count keeps the low 32 bits of its value, as the record's field.
      {"item count 2^32 + 1 reads one pair", "2\n" + replaced(B1, items1, "OBJETS:\n4294967297\n7,8\n") + B2,
       {edit(S1, [](set_record& r) {
          // 2^32 + 1 leaves 1, so 7,8 is the only pair read and the header of set 2 is found right
          // after it.
          r.nb_objets = 1;
          r.objets[0] = {7, 8};
        }),
        S2},
       ""},
      {"item count 2^31 is negative and reads none", "2\n" + replaced(B1, items1, "OBJETS:\n2147483648\n\n") + B2,
       {edit(S1, [](set_record& r) { r.nb_objets = 0; }), S2}, ""},
      {"file ends after OBJETS:", "1\n" + cut_at(B1, items1) + "OBJETS:\n",
       {edit(S1, [](set_record& r) { r.nb_objets = 0; })}, "",
           "in.set:16: warning: the file ends where the item count is due; no item is read\n"},
      {"item pairs spread over blanks, CR LF and lone CR", "1\n" + replaced(B1, items1,
           "OBJETS:\n6\n1,2\r\n+3 , -4\r5\t,\t6\v\f7\n,\n8\r\n\r\n 9,\r\n10 -11,0012 x\n"),
       {edit(S1, [](set_record& r) {
          // Blanks, tabs, vertical tabs, form feeds and line ends of each kind may stand around a
          // number or a comma, and a pair may stretch over several lines, as 7 and 8 do with the
          // comma on a line between them.
          r.nb_objets = 6;
          r.objets[0] = {1, 2};
          r.objets[1] = {3, -4};
          r.objets[2] = {5, 6};
          r.objets[3] = {7, 8};
          r.objets[4] = {9, 10};
          // Leading zeros do not make a number octal: 0012 is twelve, not ten.
          r.objets[5] = {-11, 12};
        })},
       "", "in.set:23: warning: the rest of the line after set 1's last item, \" x\", is ignored\n"},
      {"more than 20 items", "2\n" + replaced(B1, items1, "OBJETS:\n23\n" + items_pairs(1, 23)) + B2,
       {edit(S1, [](set_record& r) {
          // The three pairs too many are read but not stored. Were they left in the file, the line
          // after the 20th item would be taken for the header of set 2.
          r.nb_objets = 20;
          for (int i = 0; i < 20; ++i) r.objets[i] = {i + 1, i + 501};
        }),
        S2},
       "",
           "in.set:16: warning: the item count is 23 but a set holds 20 items; the 3 read after the 20th are dropped\n"},
  };
}

// The record as text, for readable differences: the pieces and the pairs
// that count.
std::string shown(const set_record& r) {
  // The count is printed as it stands, so a wrong count shows up even where the pairs agree.
  std::string t = values_line(r.torse, 5) + values_line(r.gants, 5) + values_line(r.taille, 5) +
                  values_line(r.jambes, 5) + values_line(r.casque, 5) + values_line(r.arme, 6) +
                  std::to_string(r.nb_objets) + ":";
  // The second bound keeps the loop inside the array should a faulty count exceed kMaxObjets.
  for (int i = 0; i < r.nb_objets && i < kMaxObjets; ++i) {
    t.append(" ").append(std::to_string(r.objets[i].id)).append(",").append(std::to_string(r.objets[i].qty));
  }
  return t;
}

// Holds the records together with the log, so a test can look at both after the stream that
// produced them is gone.
struct read_result {
  set_stage_status status;
  set_record sets[kSlots];
  bool found[kSlots];
  diagnostic_log log;
};

// Runs the reader as a caller must: the records are initialised first, since a slot without a
// block is left as it was, then the stream is opened on the input, and only then are the sets
// read.
std::unique_ptr<read_result> read(const test_input& in) {
  auto r = std::make_unique<read_result>();
  for (set_record& s : r->sets) init_set(s);
  auto stream = std::make_unique<text_stream>();
  // Kept as a named local because the stream is given its address; it has to live until read_sets
  // has returned.
  const zelvik_report report = r->log.report();
  text_begin(*stream, in.input, &report, ZELVIK_SET_FILE);
  r->status = read_sets(*stream, r->sets, r->found);
  return r;
}

// The traces name the case and the slot, as one loop runs the whole table and a failure would
// otherwise not tell which file text caused it.
TEST(SetReader, LayoutsFillTheSlotsTheyShould) {
  for (const reader_case& c : reader_cases()) {
    SCOPED_TRACE(c.name);
    test_input in(c.text);
    const auto r = read(in);
    EXPECT_EQ(r->status, set_stage_status::ok);
    for (size_t slot = 0; slot < kSlots; ++slot) {
      SCOPED_TRACE(slot);
      // The size is tested first, so that a short list is not read past its end. The result also
      // guards the record comparison below, where an empty optional must not be dereferenced.
      const bool expected = slot < c.expected.size() && c.expected[slot];
      EXPECT_EQ(r->found[slot], expected);
      if (expected) {
        EXPECT_EQ(shown(r->sets[slot]), shown(*c.expected[slot]));
      }
    }
    // Whole logs are compared, so an extra, missing or reordered message fails the case just as a
    // wrong one does.
    EXPECT_EQ(r->log.skipped, c.messages);
    EXPECT_EQ(r->log.warnings, c.warnings);
  }
}

// Six is the first count past the five slots. The second text has a header after its count, which
// must not mark a slot as found either.
TEST(SetReader, CountAboveFiveReadsNoBlock) {
  for (const char* text : {"6\n", "9\nBEGIN SET:\n"}) {
    test_input in(text);
    const auto r = read(in);
    EXPECT_EQ(r->status, set_stage_status::too_many_sets);
    for (bool f : r->found) EXPECT_FALSE(f);
  }
}

// A huge item count followed by something that is not a number stops at
// the first pair past the twentieth, instead of trying every count.
TEST(SetReader, HugeItemCountStopsAtTheFirstMissingPair) {
  // Of the two thousand million announced pairs 21 exist: 20 are stored, the 21st is read and
  // dropped, and END ends the reading at the 22nd.
  test_input in("1\n" + replaced(B1, "OBJETS:\n3\n300,10\n301,11\n302,12\n",
                                 "OBJETS:\n2000000000\n" + items_pairs(1, 21) + "END\n"));
  // A steady clock is not moved by changes to the system time, which could upset the limit below.
  const auto start = std::chrono::steady_clock::now();
  const auto r = read(in);
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(2));
  EXPECT_EQ(r->sets[0].nb_objets, 20);
  // The last place still holds item 20, so the 21st pair has not overwritten it.
  EXPECT_EQ(r->sets[0].objets[19].id, 20);
}

// Item pairs are read in place where the window holds them whole: wherever
// its edges fall, what the reader stores and says is what a reading byte
// by byte gives.
TEST(SetReader, ItemPairsReadTheSameWhateverTheWindow) {
  // The lists cover plain pairs, mixed separators, missing commas, lone signs, control bytes and
  // files that end within a pair. The runs of 200 blanks, 150 line ends and 120 zeros are longer
  // than several of the chunk sizes below, so one gap or number can span a whole chunk. "\x1a" is
  // a literal of its own because the 5 after it would be read as another hex digit, and the text
  // with a zero byte needs its length of 9 given.
  const std::string pairs[] = {
      items_pairs(1, 30),
      "1,2\r\n3 ,4\r5,\r\n6 7, 8\t9\v,\f10\n",
      "1,2\n3,\n\n4\n" + std::string(200, ' ') + "5," + std::string(150, '\n') + "6\n",
      "+1,+2 -3,-4 - 5,6 7,- 8,9\n",
      "1,2 3 4,5 6,x\n",
      "1,2 3,4\x1a" "5,6\n",
      std::string("1,2\0 3,4\n", 9),
      "99999999999,4294967297 " + std::string(120, '0') + "7,8\n",
      "1,2\r",
      "1,2 3",
  };
  for (const std::string& p : pairs) {
    // A count that fits a record, one just above its 20 places, and one so large that only a
    // missing pair can end the reading.
    for (const char* count : {"3", "25", "2000000000"}) {
      const std::string text = "1\n" + replaced(B1, "OBJETS:\n3\n300,10\n301,11\n302,12\n",
                                                std::string("OBJETS:\n") + count + "\n" + p);
      SCOPED_TRACE(quoted(std::string_view(p).substr(0, 60)) + " count " + count);
      // The input with chunk size 1 is the reference; the sizes around 100 move the chunk edges
      // across the pairs by single bytes.
      test_input plain(text, 1);
      const auto want = read(plain);
      for (size_t chunk : {0, 2, 7, 99, 100, 101, 4096}) {
        SCOPED_TRACE(chunk);
        test_input in(text, chunk);
        const auto got = read(in);
        // Only the first slot is compared because the count line announces one set. The warnings
        // must agree as well, including their line numbers and the text they quote.
        EXPECT_EQ(shown(got->sets[0]), shown(want->sets[0]));
        EXPECT_EQ(got->log.warnings, want->log.warnings);
        EXPECT_EQ(got->log.skipped, want->log.skipped);
      }
    }
  }
}

}  // namespace
