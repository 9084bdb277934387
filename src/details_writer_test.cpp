/*
 * Runs a record with oversized numbers through each game's writer onto a patterned template, then
 * checks the result twice: as a whole against with_details, and at literal offsets. The literal
 * offsets catch a mistake that the whole comparison might share with the layout tables. Template
 * bytes beside the fields are checked as well, to show that nothing spills over.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "set.h"
#include "test_support.h"

namespace {

// Takes the record by value, as the writer edits its description.
std::string write_record(const std::string& tpl, details_writer write, quest_record r,
                         int description_length) {
  return patched_template(tpl, [&](quest_file& q) { write(r, q, description_length); });
}

// The numbers are wider than their places in the file, so a missing cut shows.
quest_record full_record() {
  quest_record r;
  init_quest(r);
  std::memset(r.win, 'w', 32);
  std::memset(r.fail, 'f', 28);
  std::memcpy(r.title, "TTTTTTTTTTTTTTTTTTTTTTTTTTTTTT", 30);
  r.monstre = 0x1234;
  r.temps = 0x12345678;
  r.etoiles = 0x105;
  std::memcpy(r.description, "a\rb", 3);
  return r;
}

TEST(DetailsWriter, Mhp3rdFieldsAndTheWinFailOverlap) {
  const std::string tpl = pattern_bytes(4096, 41);
  const std::string out = write_record(tpl, write_details, full_record(), 250);
  EXPECT_EQ(out, with_details(tpl, game::mhp3rd, full_record()));
  // The two zero bytes that end win fall on 292 and 293, where fail, written later, covers them.
  EXPECT_EQ(out.substr(260, 34), std::string(32, 'w') + "ff");  // fail starts at 292
  EXPECT_EQ(out.substr(292, 30), std::string(28, 'f') + std::string(2, '\0'));
  EXPECT_EQ(out.substr(168, 3), "\x78\x56\x34");
  // The time takes three bytes, 168 to 170; this one stays the template's.
  EXPECT_EQ(out[171], tpl[171]);
  EXPECT_EQ(out[182], '\x05');
  for (size_t at : {196, 212, 2028, 2124}) EXPECT_EQ(out[at], '\x34') << at;
  EXPECT_EQ(out.substr(224, 30), std::string(30, 'T'));
  EXPECT_EQ(out.substr(254, 6), tpl.substr(254, 6));
  EXPECT_EQ(out.substr(328, 3), std::string("ab\0", 3));
}

TEST(DetailsWriter, MhfuFieldsLeaveTheGapsAfterWinAndFail) {
  const std::string tpl = pattern_bytes(4096, 42);
  const std::string out = write_record(tpl, write_details_mhfu, full_record(), 250);
  EXPECT_EQ(out, with_details(tpl, game::mhfu, full_record()));
  EXPECT_EQ(out.substr(476, 34), std::string(32, 'w') + std::string(2, '\0'));
  // win ends at 476 + 34 = 510 and fail starts at 512, so two template bytes survive.
  EXPECT_EQ(out.substr(510, 2), tpl.substr(510, 2));
  EXPECT_EQ(out.substr(542, 2), tpl.substr(542, 2));
  EXPECT_EQ(out.substr(96, 3), "\x78\x56\x34");
  for (size_t at : {116, 128, 3100, 2988}) EXPECT_EQ(out[at], '\x34') << at;
  EXPECT_EQ(out.substr(442, 30), std::string(30, 'T'));
}

TEST(DetailsWriter, ZeroDescriptionLengthKeepsCarriageReturns) {
  const std::string tpl = pattern_bytes(4096, 43);
  const std::string out = write_record(tpl, write_details, full_record(), 0);
  EXPECT_EQ(out.substr(328, 4), std::string("a\rb\0", 4));
}

}  // namespace
