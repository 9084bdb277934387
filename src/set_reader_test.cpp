// The set file reader, through the real binary: what each layout of a set
// file puts into which slot of both games' quest files.
#include <gtest/gtest.h>

#include <optional>

#include "test_support.h"

namespace {

std::string values_line(const int32_t* v, int n) {
  std::string line;
  for (int i = 0; i < n; ++i) line += (i ? " " : "") + std::to_string(v[i]);
  return line + "\n";
}

// A well-formed block for `r`.
std::string block_text(const set_record& r, const std::string& header = "BEGIN SET:") {
  std::string t = header + "\n";
  // The labels follow the order of kPieces in read_sets, which tests one line against each label
  // in turn and never goes back.
  t += "TORSE:\n" + values_line(r.torse, 5);
  t += "GANTS:\n" + values_line(r.gants, 5);
  t += "TAILLE:\n" + values_line(r.taille, 5);
  t += "JAMBES:\n" + values_line(r.jambes, 5);
  t += "CASQUE:\n" + values_line(r.casque, 5);
  t += "ARME:\n" + values_line(r.arme, 6);
  t += "OBJETS:\n" + std::to_string(r.nb_objets) + "\n";
  // After the last pair its line end is still unread, and read_sets takes it as the block's
  // closing line. A count of 0 leaves no such remainder.
  for (int i = 0; i < r.nb_objets; ++i)
    t += std::to_string(r.objets[i].id) + "," + std::to_string(r.objets[i].qty) + "\n";
  if (r.nb_objets == 0) t += "\n";  // the line that ends the block
  return t;
}

// Changes the first match only. A `from` that is missing fails the test, since the case would
// otherwise run on an unedited block.
std::string replaced(std::string text, const std::string& from, const std::string& to) {
  size_t at = text.find(from);
  EXPECT_NE(at, std::string::npos) << from;
  if (at != std::string::npos) text.replace(at, from.size(), to);
  return text;
}

// Everything from `from` on in the block is cut off.
std::string cut_at(const std::string& text, const std::string& from) {
  return text.substr(0, text.find(from));
}

std::string with_crlf(const std::string& text) {
  std::string out;
  for (char c : text) out += c == '\n' ? std::string("\r\n") : std::string(1, c);
  return out;
}

std::string lower(std::string text) {
  for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return text;
}

// Globals in one file are initialised from top to bottom, so the sets must stay above the block
// texts made from them.
const set_record S1 = sample_set(1, 3), S2 = sample_set(2, 3), S3 = sample_set(3, 3);
const set_record S4 = sample_set(4, 3), S5 = sample_set(5, 3);
const std::string B1 = block_text(S1), B2 = block_text(S2), B3 = block_text(S3);
const std::string B4 = block_text(S4), B5 = block_text(S5);

set_record empty_set() {
  set_record r;
  init_set(r);
  return r;
}

// `r` with only the pieces named kept; the others, and the items, zero.
set_record only_torse(set_record r) {
  // nb_objets stays 0, so write_objets writes no bytes for this set, while the other pieces are
  // written as zeros.
  set_record z = empty_set();
  std::copy(std::begin(r.torse), std::end(r.torse), z.torse);
  return z;
}

template <typename F>
set_record edit(set_record r, F f) {
  // `r` is a copy, so the shared S1 keeps its values for the other cases.
  f(r);
  return r;
}

using slots = std::vector<std::optional<set_record>>;  // nullopt: untouched

// expected[n] is what slot n must receive. Slots past the end of the vector count as untouched,
// like nullopt. An empty_set() is different: the block was found, so zeros are written over the
// slot's pieces.
struct reader_case {
  const char* name;
  std::string text;
  slots expected;
  std::string messages;  // what the set stage prints after the banner
};

// items_pairs(1, 23) gives "1,501" up to "23,523", so a pair that lands in the wrong place shows
// in both numbers.
std::string items_pairs(int from, int count) {
  std::string t;
  for (int i = from; i < from + count; ++i) t += std::to_string(i) + "," + std::to_string(i + 500) + "\n";
  return t;
}

// Most of the odd results come from read_sets using up one line per label, matching or not. With
// "GANTS: \n" the six labels after TORSE use up the lines from that one to the JAMBES values. The
// closing read then takes "CASQUE:\n", and the casque values stand where the second header is due:
// "No Set 2".
std::vector<reader_case> reader_cases() {
  // Must equal the items part of B1 to the byte, or `replaced` does not find it.
  const std::string items1 = "OBJETS:\n3\n300,10\n301,11\n302,12\n";
  return {
      {"count 0", "0\n" + B1, {}, ""},
      {"empty file", "", {}, ""},
      {"five blocks", "5\n" + B1 + B2 + B3 + B4 + B5, {S1, S2, S3, S4, S5}, ""},
      {"two blocks leave the other slots", "2\n" + B1 + B2 + B3, {S1, S2}, ""},
      {"five announced, four given", "5\n" + B1 + B2 + B3 + B4, {S1, S2, S3, S4}, "No Set 5\n"},
      {"file ends after a header", "2\nBEGIN SET: 1\n", {empty_set()}, "No Set 2\n"},
      {"CR LF line ends", with_crlf("3\n" + B1 + B2 + B3), {S1, S2, S3}, ""},
      {"count line with a blank and a CR LF", "2 \r\n" + B1 + B2, {S1, S2}, ""},
      {"count written 02", "02\n" + B1 + B2, {S1, S2}, ""},
      {"blank line where a header is due", "2\n\n" + B1, {std::nullopt, S1}, "No Set 1\n"},
      {"lower case labels and headers", lower("2\n" + B1 + block_text(S2, "  Begin Set: #2 (lance)")),
       {S1, S2}, ""},
      {"label with a trailing blank", "2\n" + replaced(B1, "GANTS:\n", "GANTS: \n") + B2,
       {only_torse(S1)}, "No Set 2\n"},
      {"indented TORSE", "1\n" + replaced(B1, "TORSE:\n", "  TORSE:\n"), {empty_set()}, ""},
      {"fewer values than a piece takes", "1\n" + replaced(B1, "1001 1002 1003 1004 1005\n", "1001 1002 1003\n"),
       {edit(S1, [](set_record& r) { r.torse[3] = r.torse[4] = 0; })}, ""},
      {"more values than a piece takes", "1\n" + replaced(B1, "1004 1005\n", "1004 1005 9\n"),
       {only_torse(S1)}, ""},
      {"a piece left out loses the next one too", "1\n" + replaced(B1, "GANTS:\n1101 1102 1103 1104 1105\n", ""),
       {edit(S1, [](set_record& r) {
         // The GANTS test uses up the line "TAILLE:\n" and the TAILLE test uses up its values, so
         // the labels are in step again at JAMBES.
         for (int i = 0; i < 5; ++i) r.gants[i] = r.taille[i] = 0;
       })},
       ""},
      {"values spread over lines", "1\n" + replaced(B1, "1001 1002 1003 1004 1005\n", "1001\n1002\n\n1003 1004\n 1005\n\n  "),
       {S1}, ""},
      {"values that do not fit", "1\n" + replaced(B1, "1001 1002 1003 1004 1005\n", "65537 4294967297 -65536 99999999999 0\n"),
       {edit(S1, [](set_record& r) {
         // The record keeps the int32 value and the writer cuts it to 16 bits: 65537 reaches the
         // file as 1, and -65536 as 0.
         r.torse[0] = 65537;
         r.torse[1] = 1;
         r.torse[2] = -65536;
         // 99999999999 modulo 2^32: 99999999999 - 23 * 4294967296 = 1215752191.
         r.torse[3] = 1215752191;
         r.torse[4] = 0;
       })},
       ""},
      {"negative values and a negative item count",
       "2\n" + replaced(replaced(B1, "1001 1002 1003 1004 1005\n", "-1 -2 -3 -4 -5\n"), items1, "OBJETS:\n-2\n\n") + B2,
       {edit(S1, [](set_record& r) {
          for (int i = 0; i < 5; ++i) r.torse[i] = -1 - i;
          // A negative count reads no pairs, and the blank line after it closes the block, so the
          // second set is still found.
          r.nb_objets = 0;
        }),
        S2},
       ""},
      {"a pair without its comma", "2\n" + replaced(B1, items1, "OBJETS:\n2\n10 20\n30,40\n") + B2,
       {edit(S1, [](set_record& r) {
          r.nb_objets = 2;
          // Reading 10 also takes the blank, then no comma follows and the quantity stays 0. The
          // same happens with 20 and its line end. "30,40" is left to serve as the closing line,
          // which keeps the second block in step.
          r.objets[0] = {10, 0};
          r.objets[1] = {20, 0};
        }),
        S2},
       ""},
      {"pairs on the count line", "3\n" + replaced(B1, items1, "OBJETS:\n2 10,20 30,40\n") + B2 + B3,
       {edit(S1, [](set_record& r) {
         r.nb_objets = 2;
         // strtol takes the 2 and the rest of that line is lost. The pair scans then stop at the
         // second block's header, which the closing read uses up, so slots 2 and 3 find "TORSE:"
         // and its values where headers are due.
         r.objets[0] = r.objets[1] = {0, 0};
       })},
       "No Set 2\nNo Set 3\n"},
      {"item count 0 right before the next header", "2\n" + replaced(B1, items1, "OBJETS:\n0\n") + B2,
       {edit(S1, [](set_record& r) { r.nb_objets = 0; })}, "No Set 2\n"},
      {"item count 0 and a blank line", "2\n" + replaced(B1, items1, "OBJETS:\n0\n\n") + B2,
       {edit(S1, [](set_record& r) { r.nb_objets = 0; }), S2}, ""},
      {"fewer pairs than the count", "3\n" + replaced(B1, items1, "OBJETS:\n3\n1,2\n3,4\n") + B2 + B3,
       {edit(S1, [](set_record& r) {
         r.objets[0] = {1, 2};
         r.objets[1] = {3, 4};
         // The third scan skips the line end and stops at the next header. The closing read takes
         // that header, and both later sets are lost.
         r.objets[2] = {0, 0};
       })},
       "No Set 2\nNo Set 3\n"},
      {"file ends after OBJETS:", "1\n" + cut_at(B1, items1) + "OBJETS:\n",
       {edit(S1, [](set_record& r) { r.nb_objets = 0; })}, ""},
      {"more than 20 items", "2\n" + replaced(B1, items1, "OBJETS:\n23\n" + items_pairs(1, 23)) + B2,
       {edit(S1, [](set_record& r) {
          r.nb_objets = 20;
          // Pairs 21 to 23 are read and dropped. Left in the stream, they would stand where the
          // next header is due.
          for (int i = 0; i < 20; ++i) r.objets[i] = {i + 1, i + 501};
        }),
        S2},
       ""},
  };
}

TEST(SetReader, LayoutsFillTheSlotsTheyShould) {
  const std::string tpl3 = pattern_bytes(4096, 21), tplU = pattern_bytes(4096, 22);
  const struct {
    const char* flag;
    const char* banner;
    game g;
    const std::string& tpl;
    const int64_t (*offsets)[7];
  } games[] = {{"-3", "---- MHP3rd Training Quest---- \n\n", game::mhp3rd, tpl3, kSetOffsets3},
               {"-U", "---- MHFU Training Quest ----\n\n", game::mhfu, tplU, kSetOffsetsU}};
  scratch_dir dir;
  install_templates(dir, tpl3, tplU);
  for (const reader_case& c : reader_cases()) {
    for (const auto& g : games) {
      SCOPED_TRACE(std::string(c.name) + " " + g.flag);
      // The details text is empty, so the details area has one known result and only the set text
      // varies.
      build_result b = build_quest(dir, g.flag, c.text, "");
      EXPECT_EQ(b.run.status, 0);
      EXPECT_EQ(b.run.out, g.banner + c.messages + "Done\n");
      // Starts from the template and lays the expected sets over it. As the whole output is
      // compared, a stray write outside the expected slots fails the case too.
      std::string expected = with_details_cleared(g.tpl, g.g);
      for (size_t slot = 0; slot < c.expected.size(); ++slot) {
        if (c.expected[slot]) expected = with_set(expected, g.offsets[slot], *c.expected[slot]);
      }
      EXPECT_EQ(b.output, expected);
    }
  }
}

}  // namespace
