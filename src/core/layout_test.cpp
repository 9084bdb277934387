// The layout as data: the games' tables agree on everything but where a
// quest keeps each field, and every consumer of a table follows a field
// added to a copy of it: the writers, the read-back, the text writers, the
// set reader, the field table and the typed values.
#include "layout.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "details_writer.h"
#include "fields.h"
#include "game.h"
#include "little_endian.h"
#include "quest_dump.h"
#include "set_reader.h"
#include "set_writer.h"
#include "text_writer.h"

namespace {

TEST(Layout, TheGamesTablesDifferOnlyInWhereTheQuestKeepsAField) {
  ASSERT_EQ(kMhp3rdFields[0].id, 0);
  for (const game& g : kGames) {
    SCOPED_TRACE(g.name);
    ASSERT_EQ(g.layout.fields.size(), size_t{ZELVIK_FIELDS});
    for (int i = 0; i < ZELVIK_FIELDS; ++i) {
      const field_layout& f = g.layout.fields[i];
      const field_layout& r = kRecordFields[i];
      SCOPED_TRACE(r.key);
      EXPECT_EQ(f.id, i);
      EXPECT_STREQ(f.key, r.key);
      EXPECT_STREQ(f.keyword, r.keyword);
      EXPECT_EQ(f.whole_line, r.whole_line);
      EXPECT_EQ(f.rule, r.rule);
      EXPECT_EQ(f.values, r.values);
      EXPECT_EQ(f.first_value_bytes, r.first_value_bytes);
      EXPECT_EQ(f.value_bytes, r.value_bytes);
      EXPECT_EQ(f.text_limit, r.text_limit);
      EXPECT_EQ(f.text_bytes, r.text_bytes);
      EXPECT_EQ(f.record_offset, r.record_offset);
      EXPECT_EQ(f.record_bytes, r.record_bytes);
      // What a text carries is what some build writes of the record.
      if (is_text(f)) {
        EXPECT_LE(f.stored_bytes, f.text_bytes);
        EXPECT_LE(f.text_bytes, f.record_bytes);
      } else {
        EXPECT_EQ(f.stored_bytes, f.source == ZELVIK_SET_FILE
                                      ? static_cast<size_t>(value_offset(f, positions_of(f) - 1) +
                                                            value_bytes(f, positions_of(f) - 1))
                                      : static_cast<size_t>(f.first_value_bytes));
      }
    }
  }
  // The win text is the one the games keep at other widths.
  EXPECT_EQ(field_in(kMhp3rdFields, ZELVIK_WIN)->stored_bytes, 32u);
  EXPECT_EQ(field_in(kMhfuFields, ZELVIK_WIN)->stored_bytes, 34u);
}

// A copy of `layout` with two fields more: a sixth armour row kept in the
// chest's record values, 12 bytes before the slot's end, just before the
// items; and a level kept in the stars' record value, in 2 bytes at `at`,
// just before the description (which must stay last).
struct grown_layout {
  std::vector<field_layout> fields;
  quest_layout layout;
};

constexpr zelvik_field_id kPlate = ZELVIK_FIELDS;
constexpr zelvik_field_id kLevel = static_cast<zelvik_field_id>(ZELVIK_FIELDS + 1);

std::unique_ptr<grown_layout> grown(const quest_layout& from, int64_t plate_at, int64_t level_at) {
  auto out = std::make_unique<grown_layout>();
  out->fields.assign(from.fields.begin(), from.fields.end());
  field_layout plate = *field_in(from.fields, ZELVIK_TORSE);
  plate.id = kPlate;
  plate.key = "plate";
  plate.keyword = "PLASTRON:";
  plate.at[0] = plate_at;
  field_layout level = *field_in(from.fields, ZELVIK_ETOILES);
  level.id = kLevel;
  level.key = "level";
  level.keyword = "NIVEAU:";
  level.first_value_bytes = level.value_bytes = 2;
  level.stored_bytes = 2;
  level.at[0] = level_at;
  auto before = [&](zelvik_field_id id) {
    for (size_t i = 0; i < out->fields.size(); ++i) {
      if (out->fields[i].id == id) return out->fields.begin() + static_cast<std::ptrdiff_t>(i);
    }
    return out->fields.end();
  };
  out->fields.insert(before(ZELVIK_OBJETS), plate);
  out->fields.insert(before(ZELVIK_DESCRIPTION), level);
  out->layout = {from.slot_base, from.slot_stride, out->fields};
  return out;
}

TEST(Layout, EveryConsumerFollowsAFieldAddedToTheTable) {
  // Free bytes of MHP3rd: 195 to 206 of each slot, 174 and 175.
  const auto g = grown(kMhp3rdLayout, 195, 174);
  const quest_layout& layout = g->layout;

  // The writers write it.
  std::vector<unsigned char> quest(static_cast<size_t>(quest_end(layout)), 0xee);
  set_record s;
  init_set(s);
  for (int i = 0; i < 5; ++i) s.torse[i] = 0x101 * (i + 1);
  s.nb_objets = 1;
  s.objets[0] = {5, 6};
  write_set(layout, s, 2, quest.data());
  const int64_t slot2 = layout.slot_base + 2 * layout.slot_stride;
  for (int i = 0; i < 5; ++i) EXPECT_EQ(get_le(&quest[slot2 + 195 + 2 * i], 2), 0x101u * (i + 1)) << i;
  quest_record r;
  init_quest(r);
  r.etoiles = 0x1234;
  write_details(layout, r, quest.data());
  EXPECT_EQ(get_le(&quest[174], 2), 0x1234u);
  EXPECT_EQ(quest[182], 0x34);  // the stars' own byte as before

  // The read-back reads it: the later field in the table is what the
  // record keeps.
  put_le(&quest[slot2 + 195], 77, 2);
  put_le(&quest[174], 0x4321, 2);
  auto sets = std::make_unique<zelvik_sets>();
  zelvik_details details;
  decode_sets(quest.data(), layout, *sets);
  decode_details(quest.data(), layout, details, nullptr);
  EXPECT_EQ(sets->slots[2].torse[0], 77);
  EXPECT_EQ(details.record.etoiles, 0x4321);
  EXPECT_TRUE(details.written & (1u << kLevel));

  // The text writers write it under its keyword, in the table's order, and
  // the set reader reads it back from there.
  auto one = std::make_unique<zelvik_sets>();
  one->found[0] = 1;
  one->slots[0] = s;
  const std::string set_text = write_set_text(*one, nullptr, layout.fields);
  EXPECT_NE(set_text.find("ARME:\n0 0 0 0 0 0\nPLASTRON:\n257 514 771 1028 1285\nOBJETS:\n1\n5,6\n"), std::string::npos)
      << set_text;
  const std::string details_text = write_details_text(r, nullptr, ZELVIK_DETAILS_FILE, layout.fields);
  EXPECT_NE(details_text.find("FAIL:\n\nNIVEAU:\n4660\nDESCRIPTION:\n"), std::string::npos) << details_text;
  // A block without the new label no longer reads whole: the label is
  // due where the items' label stands, and the items are lost.
  for (const bool with_plate : {true, false}) {
    std::string text = set_text;
    if (!with_plate) text.erase(text.find("PLASTRON:"), std::string("PLASTRON:\n257 514 771 1028 1285\n").size());
    text_stream in;
    const zelvik_input input{text.data(), text.size(), nullptr, nullptr};
    text_begin(in, input, nullptr, ZELVIK_SET_FILE);
    set_record back[kSlots];
    bool found[kSlots];
    for (set_record& b : back) init_set(b);
    read_sets(in, back, found, layout.fields);
    EXPECT_TRUE(found[0]);
    EXPECT_EQ(std::memcmp(&back[0], &s, sizeof s) == 0, with_plate) << text;
  }

  // The field table gives it, with its bytes in each game.
  // (MHFU's slots have no room for it; only its bytes count here.)
  const auto fu = grown(kMhfuLayout, 151, 100);
  const quest_layout* const games[ZELVIK_GAMES] = {&g->layout, &fu->layout};
  const zelvik_field level = field_info(games, *field_in(layout.fields, kLevel));
  EXPECT_STREQ(level.key, "level");
  EXPECT_STREQ(level.keyword, "NIVEAU:");
  EXPECT_EQ(level.stored_bytes[ZELVIK_MHFU], 2u);
  EXPECT_EQ(level.record_offset, offsetof(quest_record, etoiles));
  EXPECT_EQ(value_at(layout, *field_in(layout.fields, kLevel), 0, 0), 174);
  EXPECT_EQ(value_at(layout, *field_in(layout.fields, kPlate), 1, 4), layout.slot_base + layout.slot_stride + 203);

  // Typed values are read and shown by it, as its two bytes store them.
  zelvik_value v;
  ASSERT_EQ(set_value(layout.fields, sets.get(), &details, kLevel, 0, 0, "70000", 5, &v), ZELVIK_OK);
  EXPECT_EQ(details.record.etoiles, 70000);
  EXPECT_EQ(v.stored, 70000u & 0xffff);
  ASSERT_EQ(set_value(layout.fields, sets.get(), &details, kPlate, 3, 4, "-1", 2, &v), ZELVIK_OK);
  EXPECT_EQ(sets->slots[3].torse[4], -1);
  char text[24];
  size_t size = 0;
  ASSERT_EQ(get_value(layout.fields, sets.get(), &details, kLevel, 0, 0, text, sizeof text, &size, &v), ZELVIK_OK);
  EXPECT_EQ(std::string(text, size), "70000");
  // The public table has no such field.
  EXPECT_EQ(zelvik_set_value(sets.get(), &details, kLevel, 0, 0, "1", 1, &v), ZELVIK_BAD_CALL);
}

}  // namespace
