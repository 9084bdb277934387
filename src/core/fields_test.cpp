// The table of fields: every value stands where the table says, so that a
// change of one value changes only its bytes; and a value typed into a
// form is read as its text would give it and stored as a build stores it.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <set>
#include <string>

#include "test_support.h"

namespace {

const zelvik_game kGameIds[] = {ZELVIK_MHP3RD, ZELVIK_MHFU};

// Both start zeroed, so a value not set in a test reads as 0.
struct records {
  zelvik_sets sets{};
  zelvik_details details{};
};

std::string build(zelvik_game g, const records& r, const std::string& tpl) {
  std::string quest = tpl;
  EXPECT_EQ(zelvik_build_records(g, reinterpret_cast<unsigned char*>(quest.data()), quest.size(), &r.sets, &r.details),
            ZELVIK_OK);
  return quest;
}

int positions(const zelvik_field& f) { return f.id == ZELVIK_OBJETS ? 2 * f.values : f.values; }

// For each field, slot and position: set to a value that fills its bytes,
// that value changes exactly the bytes the table gives it, at every place.
TEST(Fields, EachValueChangesOnlyItsOwnBytes) {
  for (zelvik_game g : kGameIds) {
    const std::string tpl = pattern_bytes(zelvik_quest_size(g), 3);
    auto base = std::make_unique<records>();
    for (int& f : base->sets.found) f = 1;
    // With the items full from the start, typing one neither raises the count nor zeroes other
    // pairs, which would change bytes besides its own.
    for (zelvik_set_record& s : base->sets.slots) s.nb_objets = ZELVIK_MAX_ITEMS;
    const std::string before = build(g, *base, tpl);
    for (int id = 0; id < ZELVIK_FIELDS; ++id) {
      const zelvik_field& f = *zelvik_field_info(static_cast<zelvik_field_id>(id));
      const bool set_field = f.source == ZELVIK_SET_FILE;
      for (int slot = 0; slot < (set_field ? ZELVIK_SLOTS : 1); ++slot) {
        for (int p = 0; p < positions(f); ++p) {
          SCOPED_TRACE(testing::Message() << g << " " << f.key << " " << slot << " " << p);
          auto r = std::make_unique<records>(*base);
          const bool text = f.rule == ZELVIK_LINE || f.rule == ZELVIK_TEXT;
          // Chosen so that no stored byte is 0, the value in the base records: -1 and ffffffff
          // store ff throughout, and -1 minute is -1800, whose low three bytes are fff8f8. The 300
          // letters exceed even the description's limit of 249, so a text is filled to its limit.
          const std::string typed = text ? std::string(300, 'x') : f.rule == ZELVIK_HEXADECIMAL ? "ffffffff" : "-1";
          zelvik_value v;
          ASSERT_EQ(zelvik_set_value(&r->sets, &r->details, f.id, slot, set_field ? p : 0, typed.data(), typed.size(), &v),
                    ZELVIK_OK);
          const std::string after = build(g, *r, tpl);
          std::set<size_t> want;
          // A set value is stored once, and the loop over `p` already visits its positions; a
          // details value has one position but may stand at several places, and all of them must
          // change.
          const int places = set_field ? 1 : f.places;
          for (int place = 0; place < places; ++place) {
            const long long at = zelvik_field_offset(g, f.id, slot, set_field ? p : place);
            ASSERT_GE(at, 0);
            const size_t n = text ? f.text_limit[g] : static_cast<size_t>(p == 0 ? f.first_value_bytes : f.value_bytes);
            for (size_t i = 0; i < n; ++i) want.insert(static_cast<size_t>(at) + i);
          }
          std::set<size_t> changed;
          for (size_t i = 0; i < after.size(); ++i) {
            if (after[i] != before[i]) changed.insert(i);
          }
          // A pattern byte may already hold what is written there.
          for (size_t i : changed) EXPECT_TRUE(want.count(i)) << "byte " << i << " changed";
          // Up to two bytes may go unchanged by the coincidence above; more would mean that the
          // value did not reach all its places.
          EXPECT_GE(changed.size() + 2, want.size());
        }
      }
    }
  }
}

TEST(Fields, OffsetsOutsideTheRecordsAreRefused) {
  EXPECT_EQ(zelvik_field_offset(ZELVIK_MHP3RD, ZELVIK_TORSE, 5, 0), -1);
  EXPECT_EQ(zelvik_field_offset(ZELVIK_MHP3RD, ZELVIK_TORSE, 0, 5), -1);
  EXPECT_EQ(zelvik_field_offset(ZELVIK_MHP3RD, ZELVIK_ARME, 0, 5), 705 + 9);
  EXPECT_EQ(zelvik_field_offset(ZELVIK_MHFU, ZELVIK_OBJETS, 4, 39), 2306 + 78);
  EXPECT_EQ(zelvik_field_offset(ZELVIK_MHFU, ZELVIK_OBJETS, 0, 40), -1);
  EXPECT_EQ(zelvik_field_offset(ZELVIK_MHFU, ZELVIK_MONSTRE, 0, 3), 2988);
  // Four places, 0 to 3, hold the monster, so 4 is the first refused.
  EXPECT_EQ(zelvik_field_offset(ZELVIK_MHFU, ZELVIK_MONSTRE, 0, 4), -1);
  EXPECT_EQ(zelvik_field_offset(ZELVIK_MHFU, ZELVIK_TITLE, 1, 0), -1);
  EXPECT_EQ(zelvik_field_offset(ZELVIK_NO_GAME, ZELVIK_TITLE, 0, 0), -1);
  EXPECT_EQ(zelvik_field_info(ZELVIK_FIELDS), nullptr);
  EXPECT_STREQ(zelvik_field_info(ZELVIK_TORSE)->name, "Chest");
  EXPECT_EQ(zelvik_field_info(ZELVIK_WIN)->stored_bytes[ZELVIK_MHP3RD], 32u);
  EXPECT_EQ(zelvik_field_info(ZELVIK_WIN)->stored_bytes[ZELVIK_MHFU], 34u);
}

// `value` is the number in the form's own unit before it is cut to the quest's bytes, and `stored`
// is what those bytes hold. `number` tells whether a number was found, `whole` whether only blanks
// followed it.
struct typed_case {
  zelvik_field_id field;
  int position;
  std::string typed;
  int number, whole;
  long long value;
  unsigned long long stored;
  std::string shown;  // what a form then shows
};

TEST(Fields, TypedNumbersAreReadAsTheirTextGivesThem) {
  // `stored` keeps the low bytes: 70000 in two is 4464, and 300 in the weapon's single first byte
  // is 44. 99999999999 wraps to 32 bits first, 1215752191, and then to e7ff. A decimal field stops
  // at the x of 0x5 and gives 0, while the hexadecimal one takes the prefix. 70000 minutes are
  // 126000000 units, more than three bytes hold, yet 70000 is shown because the record keeps them
  // whole.
  const typed_case cases[] = {
      {ZELVIK_TORSE, 0, "70000", 1, 1, 70000, 4464, "70000"},
      {ZELVIK_TORSE, 4, " -1 ", 1, 1, -1, 65535, "-1"},
      {ZELVIK_TORSE, 1, "12abc", 1, 0, 12, 12, "12"},
      {ZELVIK_TORSE, 1, "0x5", 1, 0, 0, 0, "0"},
      {ZELVIK_TORSE, 1, "", 0, 0, 0, 0, "0"},
      {ZELVIK_TORSE, 1, "abc", 0, 0, 0, 0, "0"},
      {ZELVIK_TORSE, 1, "99999999999", 1, 1, 1215752191, 0xe7ff, "1215752191"},
      {ZELVIK_ARME, 0, "300", 1, 1, 300, 44, "300"},
      {ZELVIK_ARME, 1, "300", 1, 1, 300, 300, "300"},
      {ZELVIK_OBJETS, 39, "65537", 1, 1, 65537, 1, "65537"},
      {ZELVIK_MONSTRE, 0, "1ff", 1, 1, 0x1ff, 0xff, "1ff"},
      {ZELVIK_MONSTRE, 0, "0x1F", 1, 1, 31, 31, "1f"},
      {ZELVIK_MONSTRE, 0, "0x", 1, 1, 0, 0, "0"},
      {ZELVIK_MONSTRE, 0, "zz", 0, 0, 0, 0, "0"},
      {ZELVIK_TEMPS, 0, "50", 1, 1, 50, 90000, "50"},
      {ZELVIK_TEMPS, 0, "70000", 1, 1, 70000, (70000u * 1800u) & 0xffffff, "70000"},
      {ZELVIK_TEMPS, 0, "-1", 1, 1, -1, 0xffffff & static_cast<uint32_t>(-1800), "-1"},
      {ZELVIK_ETOILES, 0, "9 stars", 1, 0, 9, 9, "9"},
      {ZELVIK_ETOILES, 0, "257", 1, 1, 257, 1, "257"},
  };
  for (const typed_case& c : cases) {
    SCOPED_TRACE(testing::Message() << zelvik_field_info(c.field)->key << " \"" << c.typed << "\"");
    auto r = std::make_unique<records>();
    // The set's fields come first among the ids, up to the items. Slot 2 tries a slot other than
    // the first; the details accept only slot 0.
    const int slot = c.field <= ZELVIK_OBJETS ? 2 : 0;
    const int position = c.field <= ZELVIK_OBJETS ? c.position : 0;
    zelvik_value v;
    ASSERT_EQ(zelvik_set_value(&r->sets, &r->details, c.field, slot, position, c.typed.data(), c.typed.size(), &v),
              ZELVIK_OK);
    EXPECT_EQ(v.number, c.number);
    EXPECT_EQ(v.whole, c.whole);
    EXPECT_EQ(v.value, c.value);
    EXPECT_EQ(v.stored, c.stored);
    char text[64];
    size_t size = 0;
    // Read back from the record, so the text shown comes from what was kept and not from what was
    // typed: ` -1 ` comes back as `-1`.
    zelvik_value shown;
    ASSERT_EQ(zelvik_get_value(&r->sets, &r->details, c.field, slot, position, text, sizeof text, &size, &shown),
              ZELVIK_OK);
    EXPECT_EQ(std::string(text, size), c.shown);
    EXPECT_EQ(shown.stored, c.stored);
  }
}

// An item typed past the items given makes the set give that many.
TEST(Fields, AnItemTypedPastTheLastExtendsTheItems) {
  auto r = std::make_unique<records>();
  r->sets.slots[0].nb_objets = 1;
  r->sets.slots[0].objets[0] = {4, 4};
  r->sets.slots[0].objets[1] = {9, 9};  // past the last pair: not the set's
  r->sets.slots[0].objets[2] = {9, 9};
  zelvik_value v;
  // Position 5 is the quantity of pair 2, so the count becomes 3, pair 1 and the id beside the 7
  // turn 0, and pair 0 keeps its 4.
  ASSERT_EQ(zelvik_set_value(&r->sets, &r->details, ZELVIK_OBJETS, 0, 5, "7", 1, &v), ZELVIK_OK);
  EXPECT_EQ(r->sets.slots[0].nb_objets, 3);
  EXPECT_EQ(r->sets.slots[0].objets[0].id, 4);
  EXPECT_EQ(r->sets.slots[0].objets[1].id, 0);
  EXPECT_EQ(r->sets.slots[0].objets[1].qty, 0);
  EXPECT_EQ(r->sets.slots[0].objets[2].id, 0);
  EXPECT_EQ(r->sets.slots[0].objets[2].qty, 7);
  // This call and the next three each stand one past a limit: 40 item positions, 5 slots, 5 values
  // in a piece, 6 in the weapon.
  EXPECT_EQ(zelvik_set_value(&r->sets, &r->details, ZELVIK_OBJETS, 0, 40, "7", 1, &v), ZELVIK_BAD_CALL);
  EXPECT_EQ(zelvik_set_value(&r->sets, &r->details, ZELVIK_TORSE, 5, 0, "7", 1, &v), ZELVIK_BAD_CALL);
  EXPECT_EQ(zelvik_set_value(&r->sets, &r->details, ZELVIK_TORSE, 0, 5, "7", 1, &v), ZELVIK_BAD_CALL);
  EXPECT_EQ(zelvik_set_value(&r->sets, &r->details, ZELVIK_ARME, 0, 6, "7", 1, &v), ZELVIK_BAD_CALL);
  EXPECT_EQ(zelvik_set_value(&r->sets, &r->details, ZELVIK_TORSE, 0, -1, "7", 1, &v), ZELVIK_BAD_CALL);
  EXPECT_EQ(r->sets.slots[0].gants[0], 0);  // nothing written past the piece
  EXPECT_EQ(zelvik_set_value(&r->sets, &r->details, ZELVIK_TITLE, 0, 1, "7", 1, &v), ZELVIK_BAD_CALL);
}

// `kept` counts bytes of the typed text, not of the field: the description with a CR keeps 9
// although only 8 bytes are stored.
struct typed_text_case {
  zelvik_field_id field;
  std::string typed;
  std::string stored;  // the field's bytes up to the last that is not 0
  size_t kept;
  int splits;
};

TEST(Fields, TypedTextsAreKeptAsTheirReaderKeepsThem) {
  const std::string e_acute = "\xc3\xa9";
  // The title takes 30 bytes. After 29 letters a two-byte é is cut in its middle and reported as
  // split; after 28 the first é ends at byte 30 and the second falls away whole, so nothing
  // splits. The client text with a zero inside gives its length, because the string would
  // otherwise end at that zero.
  const typed_text_case cases[] = {
      {ZELVIK_TITLE, std::string(30, 't'), std::string(30, 't'), 30, 0},
      {ZELVIK_TITLE, std::string(31, 't'), std::string(30, 't'), 30, 0},
      {ZELVIK_TITLE, std::string(29, 't') + e_acute, std::string(29, 't') + "\xc3", 30, 1},
      {ZELVIK_TITLE, std::string(28, 't') + e_acute + e_acute, std::string(28, 't') + e_acute, 30, 0},
      {ZELVIK_CLIENT, std::string(17, 'c'), std::string(16, 'c'), 16, 0},
      {ZELVIK_CLIENT, std::string("AB\0CD", 5), std::string("AB\0CD", 5), 5, 0},
      {ZELVIK_CLIENT, "first\nsecond", "first", 5, 0},
      {ZELVIK_WIN, std::string(33, 'w'), std::string(32, 'w'), 32, 0},
      {ZELVIK_DESCRIPTION, "one\r\ntwo\n", "one\ntwo\n", 9, 0},
      {ZELVIK_DESCRIPTION, std::string(260, 'd'), std::string(249, 'd'), 249, 0},
      {ZELVIK_FAIL, "", "", 0, 0},
  };
  for (const typed_text_case& c : cases) {
    SCOPED_TRACE(testing::Message() << zelvik_field_info(c.field)->key << " " << c.typed.size());
    auto r = std::make_unique<records>();
    zelvik_value v;
    // A text of 40 letters goes in first, so that a byte the second call failed to clear would
    // show as an e when the field is read back.
    const std::string earlier(40, 'e');
    ASSERT_EQ(zelvik_set_value(&r->sets, &r->details, c.field, 0, 0, earlier.data(), earlier.size(), &v), ZELVIK_OK);
    ASSERT_EQ(zelvik_set_value(&r->sets, &r->details, c.field, 0, 0, c.typed.data(), c.typed.size(), &v), ZELVIK_OK);
    EXPECT_EQ(v.typed_bytes, c.typed.size());
    EXPECT_EQ(v.kept_bytes, c.kept);
    EXPECT_EQ(v.splits_character, c.splits);
    // Set even for an empty text, which is a value given and not one left out.
    EXPECT_TRUE(r->details.written & (1u << c.field));
    char text[300];
    size_t size = 0;
    zelvik_value shown;
    ASSERT_EQ(zelvik_get_value(&r->sets, &r->details, c.field, 0, 0, text, sizeof text, &size, &shown), ZELVIK_OK);
    EXPECT_EQ(std::string(text, size), c.stored);
  }
}

}  // namespace
