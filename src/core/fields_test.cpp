// The table of fields: every value stands where the table says, so that a
// change of one value changes only its bytes; and a value typed into a
// form is read as its text would give it and stored as a build stores it.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <set>
#include <string>
#include <tuple>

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
  unsigned char* const bytes = reinterpret_cast<unsigned char*>(quest.data());
  size_t head_size = 0;
  EXPECT_EQ(zelvik_build_records(g, bytes, quest.size(), &r.sets, &r.details, bytes, quest.size(), &head_size),
            ZELVIK_OK);
  return quest;
}

int positions(const zelvik_field& f) { return f.id == ZELVIK_OBJETS ? 2 * f.values : f.values; }

// A text field's bytes in the record, all of them.
std::pair<char*, size_t> text_bytes(quest_record& r, zelvik_field_id id) {
  switch (id) {
    case ZELVIK_TITLE: return {r.title, sizeof r.title};
    case ZELVIK_WIN: return {r.win, sizeof r.win};
    case ZELVIK_FAIL: return {r.fail, sizeof r.fail};
    case ZELVIK_PMONSTRE: return {r.pmonstre, sizeof r.pmonstre};
    case ZELVIK_CLIENT: return {r.client, sizeof r.client};
    default: return {r.description, sizeof r.description};
  }
}

// For each field, slot and position: set to a value that fills its bytes,
// that value changes exactly the bytes the table gives it, at every place
// (on a template of zero bytes, every byte written shows). The position
// after the last is no value of the field.
TEST(Fields, EachValueChangesOnlyItsOwnBytes) {
  for (zelvik_game g : kGameIds) {
    const std::string tpl(zelvik_quest_size(g), '\0');
    auto base = std::make_unique<records>();
    for (int& f : base->sets.found) f = 1;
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
          const std::string typed = text ? std::string(300, 'x') : f.rule == ZELVIK_HEXADECIMAL ? "ffffffff" : "-1";
          zelvik_value v;
          ASSERT_EQ(zelvik_set_value(&r->sets, &r->details, f.id, slot, set_field ? p : 0, typed.data(), typed.size(), &v),
                    ZELVIK_OK);
          const std::string after = build(g, *r, tpl);
          std::set<size_t> want;
          const int places = set_field ? 1 : f.places;
          std::set<long long> place_offsets;
          for (int place = 0; place < places; ++place) {
            const long long at = zelvik_field_offset(g, f.id, slot, set_field ? p : place);
            ASSERT_GE(at, 0);
            EXPECT_TRUE(place_offsets.insert(at).second) << "two places at " << at;
            const size_t n = text ? f.text_limit[g] : static_cast<size_t>(p == 0 ? f.first_value_bytes : f.value_bytes);
            for (size_t i = 0; i < n; ++i) want.insert(static_cast<size_t>(at) + i);
          }
          std::set<size_t> changed;
          for (size_t i = 0; i < after.size(); ++i) {
            if (after[i] != before[i]) changed.insert(i);
          }
          for (size_t i : changed) EXPECT_TRUE(want.count(i)) << "byte " << i << " changed";
          EXPECT_EQ(changed, want);
        }
        SCOPED_TRACE(testing::Message() << g << " " << f.key << " " << slot << " past the last");
        EXPECT_EQ(zelvik_field_offset(g, f.id, slot, set_field ? positions(f) : f.places), -1);
        if (set_field) {
          zelvik_value v;
          EXPECT_EQ(zelvik_set_value(&base->sets, &base->details, f.id, slot, positions(f), "1", 1, &v),
                    ZELVIK_BAD_CALL);
        }
      }
    }
  }
}

// A text field's every byte in the record, none of them 0, reaches the
// quest's bytes the table gives the field in each game, and no others.
TEST(Fields, EachTextReachesItsStoredBytes) {
  for (zelvik_game g : kGameIds) {
    const std::string tpl(zelvik_quest_size(g), '\0');
    for (int id = 0; id < ZELVIK_FIELDS; ++id) {
      const zelvik_field& f = *zelvik_field_info(static_cast<zelvik_field_id>(id));
      if (f.rule != ZELVIK_LINE && f.rule != ZELVIK_TEXT) continue;
      SCOPED_TRACE(testing::Message() << g << " " << f.key);
      auto r = std::make_unique<records>();
      auto [field, width] = text_bytes(r->details.record, f.id);
      std::memset(field, 'x', width);
      // A form shows every byte; the bytes past the limit are no text's.
      char text[300];
      size_t size = 0;
      zelvik_value v;
      ASSERT_EQ(zelvik_get_value(&r->sets, &r->details, f.id, 0, 0, text, sizeof text, &size, &v), ZELVIK_OK);
      EXPECT_EQ(std::string(text, size), std::string(width, 'x'));
      EXPECT_EQ(v.typed_bytes, width);
      EXPECT_EQ(v.kept_bytes, f.text_limit[g]);
      const std::string after = build(g, *r, tpl);
      const size_t at = static_cast<size_t>(zelvik_field_offset(g, f.id, 0, 0));
      std::string want = tpl;
      want.replace(at, f.stored_bytes[g], std::string(f.stored_bytes[g], 'x'));
      EXPECT_TRUE(after == want) << "first difference at byte "
                                 << std::mismatch(after.begin(), after.end(), want.begin()).first - after.begin();
    }
  }
}

// Each field is given in its file under its keyword, and named in the
// records and in the editor as the table says.
TEST(Fields, EachFieldIsGivenUnderItsKeyword) {
  const struct {
    zelvik_field_id id;
    const char* key;
    const char* name;
  } names[] = {
      {ZELVIK_TORSE, "torse", "Chest"},
      {ZELVIK_GANTS, "gants", "Arms"},
      {ZELVIK_TAILLE, "taille", "Waist"},
      {ZELVIK_JAMBES, "jambes", "Legs"},
      {ZELVIK_CASQUE, "casque", "Head"},
      {ZELVIK_ARME, "arme", "Weapon"},
      {ZELVIK_OBJETS, "objets", "Items"},
      {ZELVIK_TITLE, "title", "Title"},
      {ZELVIK_TEMPS, "temps", "Time (minutes)"},
      {ZELVIK_MONSTRE, "monstre", "Monster (hexadecimal)"},
      {ZELVIK_ETOILES, "etoiles", "Stars"},
      {ZELVIK_CLIENT, "client", "Client"},
      {ZELVIK_PMONSTRE, "pmonstre", "Second monster text"},
      {ZELVIK_WIN, "win", "Win"},
      {ZELVIK_FAIL, "fail", "Fail"},
      {ZELVIK_DESCRIPTION, "description", "Description"},
  };
  // One set block with the set fields' keywords in the table's order, the
  // first value of each telling the fields apart.
  std::string set_text = "1\nBEGIN SET:\n";
  for (const auto& n : names) {
    const zelvik_field& f = *zelvik_field_info(n.id);
    SCOPED_TRACE(n.key);
    EXPECT_EQ(f.id, n.id);
    EXPECT_STREQ(f.key, n.key);
    EXPECT_STREQ(f.name, n.name);
    EXPECT_EQ(f.source, n.id <= ZELVIK_OBJETS ? ZELVIK_SET_FILE : ZELVIK_DETAILS_FILE);
    // A set value stands at one place, a details field is one value; a
    // text has no value bytes, a number no text limit, and the quest
    // gives a number field the bytes of all its values. (Where the bytes
    // are is EachValueChangesOnlyItsOwnBytes'.)
    EXPECT_TRUE(f.source == ZELVIK_SET_FILE ? f.places == 1 : f.values == 1);
    const bool text = f.rule == ZELVIK_LINE || f.rule == ZELVIK_TEXT;
    EXPECT_EQ(text, n.id >= ZELVIK_CLIENT || n.id == ZELVIK_TITLE);
    for (int g = 0; g < ZELVIK_GAMES; ++g) {
      if (text) {
        EXPECT_EQ(f.first_value_bytes, 0);
        EXPECT_EQ(f.value_bytes, 0);
        EXPECT_EQ(f.places, 1);
      } else {
        // Only the weapon's first value takes other bytes than the rest.
        EXPECT_EQ(f.first_value_bytes == f.value_bytes, n.id != ZELVIK_ARME);
        EXPECT_EQ(f.text_limit[g], 0u);
        EXPECT_EQ(f.stored_bytes[g], static_cast<size_t>(f.first_value_bytes + f.value_bytes * (positions(f) - 1)));
      }
    }
    const std::string first = std::to_string(10 + n.id);
    if (f.source == ZELVIK_SET_FILE) {
      set_text += std::string(f.keyword) + "\n" + (n.id == ZELVIK_OBJETS ? "1\n" + first + ",1" : first);
      for (int i = 1; i < (n.id == ZELVIK_OBJETS ? 0 : f.values); ++i) set_text += " 0";
      set_text += "\n";
      continue;
    }
    // A details file with the field's keyword alone gives that field.
    test_input details(std::string(f.keyword) + "\n" + first + "\n");
    zelvik_details d;
    ASSERT_EQ(zelvik_read_details(&details.input, &d, nullptr), ZELVIK_OK);
    EXPECT_EQ(d.written, 1u << n.id);
  }
  test_input sets(set_text);
  auto r = std::make_unique<records>();
  ASSERT_EQ(zelvik_read_sets(&sets.input, &r->sets, nullptr), ZELVIK_OK);
  for (int id = ZELVIK_TORSE; id <= ZELVIK_OBJETS; ++id) {
    SCOPED_TRACE(zelvik_field_info(static_cast<zelvik_field_id>(id))->key);
    char text[64];
    size_t size = 0;
    zelvik_value v;
    ASSERT_EQ(zelvik_get_value(&r->sets, &r->details, static_cast<zelvik_field_id>(id), 0, 0, text, sizeof text,
                               &size, &v),
              ZELVIK_OK);
    EXPECT_EQ(v.value, 10 + id);
  }
}

TEST(Fields, OffsetsOutsideTheRecordsAreRefused) {
  EXPECT_EQ(zelvik_field_offset(ZELVIK_MHP3RD, ZELVIK_TORSE, 5, 0), -1);
  EXPECT_EQ(zelvik_field_offset(ZELVIK_MHP3RD, ZELVIK_TORSE, 0, 5), -1);
  EXPECT_EQ(zelvik_field_offset(ZELVIK_MHP3RD, ZELVIK_ARME, 0, 5), 705 + 9);
  EXPECT_EQ(zelvik_field_offset(ZELVIK_MHFU, ZELVIK_OBJETS, 4, 39), 2306 + 78);
  EXPECT_EQ(zelvik_field_offset(ZELVIK_MHFU, ZELVIK_OBJETS, 0, 40), -1);
  EXPECT_EQ(zelvik_field_offset(ZELVIK_MHFU, ZELVIK_MONSTRE, 0, 3), 2988);
  EXPECT_EQ(zelvik_field_offset(ZELVIK_MHFU, ZELVIK_MONSTRE, 0, 4), -1);
  EXPECT_EQ(zelvik_field_offset(ZELVIK_MHFU, ZELVIK_TITLE, 1, 0), -1);
  EXPECT_EQ(zelvik_field_offset(ZELVIK_MHP3RD, ZELVIK_TORSE, -1, 0), -1);
  EXPECT_EQ(zelvik_field_offset(ZELVIK_MHP3RD, ZELVIK_ARME, 0, -1), -1);
  EXPECT_EQ(zelvik_field_offset(ZELVIK_MHFU, ZELVIK_MONSTRE, 0, -1), -1);
  EXPECT_EQ(zelvik_field_offset(ZELVIK_MHFU, ZELVIK_WIN, -1, 0), -1);
  EXPECT_EQ(zelvik_field_offset(ZELVIK_MHFU, ZELVIK_FIELDS, 0, 0), -1);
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
      {ZELVIK_MONSTRE, 0, "1f \n", 1, 1, 31, 31, "1f"},
      {ZELVIK_TEMPS, 0, "50", 1, 1, 50, 90000, "50"},
      {ZELVIK_TEMPS, 0, "70000", 1, 1, 70000, (70000u * 1800u) & 0xffffff, "70000"},
      {ZELVIK_TEMPS, 0, "-1", 1, 1, -1, 0xffffff & static_cast<uint32_t>(-1800), "-1"},
      {ZELVIK_ETOILES, 0, "9 stars", 1, 0, 9, 9, "9"},
      {ZELVIK_ETOILES, 0, "257", 1, 1, 257, 1, "257"},
      // What is not a number stores 0, whatever the field held.
      {ZELVIK_TEMPS, 0, "abc", 0, 0, 0, 0, "0"},
      {ZELVIK_ETOILES, 0, "x", 0, 0, 0, 0, "0"},
      {ZELVIK_ARME, 5, "-", 0, 0, 0, 0, "0"},
      // Past 31 bits: the monster as the unsigned number it is, the time
      // as the minutes whose 1800-fold has the low 32 bits stored.
      {ZELVIK_MONSTRE, 0, "ffffffff", 1, 1, 0xffffffff, 0xff, "ffffffff"},
      {ZELVIK_TEMPS, 0, "200000000", 1, 1, 200000000, (200000000u * 1800u) & 0xffffff, "200000000"},
  };
  for (const typed_case& c : cases) {
    SCOPED_TRACE(testing::Message() << zelvik_field_info(c.field)->key << " \"" << c.typed << "\"");
    auto r = std::make_unique<records>();
    const bool set_field = c.field <= ZELVIK_OBJETS;
    const int slot = set_field ? 2 : 0;
    const int position = set_field ? c.position : 0;
    // The value is typed over an earlier one, into a value that held
    // another call's answer.
    zelvik_value v;
    ASSERT_EQ(zelvik_set_value(&r->sets, &r->details, c.field, slot, position, "77", 2, &v), ZELVIK_OK);
    r->details.written = 0;
    std::memset(&v, 0x5a, sizeof v);
    ASSERT_EQ(zelvik_set_value(&r->sets, &r->details, c.field, slot, position, c.typed.data(), c.typed.size(), &v),
              ZELVIK_OK);
    EXPECT_EQ(v.number, c.number);
    EXPECT_EQ(v.whole, c.whole);
    EXPECT_EQ(v.value, c.value);
    EXPECT_EQ(v.stored, c.stored);
    EXPECT_EQ(v.typed_bytes, c.typed.size());
    EXPECT_EQ(v.kept_bytes, 0u);
    EXPECT_EQ(v.splits_character, 0);
    // A details field typed counts as given, a number or not.
    EXPECT_EQ(r->details.written, set_field ? 0u : 1u << c.field);
    char text[64];
    size_t size = 0;
    zelvik_value shown;
    std::memset(&shown, 0x5a, sizeof shown);
    ASSERT_EQ(zelvik_get_value(&r->sets, &r->details, c.field, slot, position, text, sizeof text, &size, &shown),
              ZELVIK_OK);
    EXPECT_EQ(std::string(text, size), c.shown);
    EXPECT_EQ(shown.number, 1);
    EXPECT_EQ(shown.whole, 1);
    EXPECT_EQ(shown.value, c.value);
    EXPECT_EQ(shown.stored, c.stored);
    EXPECT_EQ(shown.typed_bytes, 0u);
  }
}

// A stored time that is no whole number of minutes (as a quest read back
// may hold) shows as the nearest number of minutes, its bytes unchanged.
TEST(Fields, AStoredTimeOfNoWholeMinutesShowsTheNearest) {
  const struct {
    int32_t temps;
    std::string shown;
  } cases[] = {{10001, "6"}, {10799, "6"}, {899, "0"}, {900, "1"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.temps);
    auto r = std::make_unique<records>();
    r->details.record.temps = c.temps;
    char text[64];
    size_t size = 0;
    zelvik_value shown;
    ASSERT_EQ(zelvik_get_value(&r->sets, &r->details, ZELVIK_TEMPS, 0, 0, text, sizeof text, &size, &shown),
              ZELVIK_OK);
    EXPECT_EQ(std::string(text, size), c.shown);
    EXPECT_EQ(shown.stored, static_cast<unsigned long long>(c.temps));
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

// The item count after an item typed: the pair just past the last adds
// one, a pair within the count changes none, and a count below zero
// counts as none; the pairs the set gave keep their values.
TEST(Fields, ItemCountAfterAnItemTyped) {
  const struct {
    int count;
    int position;
    int count_after;
  } cases[] = {{1, 2, 2}, {1, 3, 2}, {3, 1, 3}, {0, 0, 1}, {-3, 1, 1}, {19, 39, 20}};
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.count << " " << c.position);
    auto r = std::make_unique<records>();
    zelvik_set_record& s = r->sets.slots[1];
    for (zelvik_item& pair : s.objets) pair = {9, 9};
    s.nb_objets = c.count;
    s.arme[5] = 5;  // just before the items in the record
    const zelvik_set_record before = s;
    zelvik_value v;
    ASSERT_EQ(zelvik_set_value(&r->sets, &r->details, ZELVIK_OBJETS, 1, c.position, "7", 1, &v), ZELVIK_OK);
    EXPECT_EQ(s.nb_objets, c.count_after);
    EXPECT_EQ(std::memcmp(s.arme, before.arme, sizeof s.arme), 0);
    for (int pair = 0; pair < ZELVIK_MAX_ITEMS; ++pair) {
      SCOPED_TRACE(pair);
      const bool typed_pair = pair == c.position / 2;
      const bool given = pair < c.count;
      const bool new_pair = !given && pair < c.count_after;
      const int32_t other = given ? 9 : new_pair ? 0 : 9;  // the half not typed
      const int32_t id = typed_pair && c.position % 2 == 0 ? 7 : other;
      const int32_t qty = typed_pair && c.position % 2 == 1 ? 7 : other;
      EXPECT_EQ(s.objets[pair].id, id);
      EXPECT_EQ(s.objets[pair].qty, qty);
    }
  }
}

// Calls with no such field, slot, position or buffer are refused and
// change nothing.
TEST(Fields, BadCallsChangeNothing) {
  auto r = std::make_unique<records>();
  r->sets.slots[0].torse[0] = 3;
  r->details.record.etoiles = 4;
  const records before = *r;
  const struct {
    int field;  // as a C caller may pass it, no field among them
    int slot, position;
    const char* typed;
    size_t size;
    bool no_sets, no_details, no_value;
  } cases[] = {
      {ZELVIK_FIELDS, 0, 0, "1", 1, false, false, false},
      {-1, 0, 0, "1", 1, false, false, false},
      {ZELVIK_TORSE, -1, 0, "1", 1, false, false, false},
      {ZELVIK_TORSE, 5, 0, "1", 1, false, false, false},
      {ZELVIK_TORSE, 0, 0, "1", 1, true, false, false},
      {ZELVIK_TORSE, 0, 0, "1", 1, false, false, true},
      {ZELVIK_TORSE, 0, 0, nullptr, 1, false, false, false},
      {ZELVIK_OBJETS, 0, -1, "1", 1, false, false, false},
      {ZELVIK_OBJETS, 0, 40, "1", 1, false, false, false},
      {ZELVIK_ETOILES, 1, 0, "1", 1, false, false, false},
      {ZELVIK_ETOILES, 0, 1, "1", 1, false, false, false},
      {ZELVIK_ETOILES, 0, -1, "1", 1, false, false, false},
      {ZELVIK_ETOILES, 0, 0, "1", 1, false, true, false},
      {ZELVIK_TITLE, 0, 0, nullptr, 3, false, false, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.field << " " << c.slot << " " << c.position);
    const zelvik_field_id field = static_cast<zelvik_field_id>(c.field);
    zelvik_value v;
    EXPECT_EQ(zelvik_set_value(c.no_sets ? nullptr : &r->sets, c.no_details ? nullptr : &r->details, field, c.slot,
                               c.position, c.typed, c.size, c.no_value ? nullptr : &v),
              ZELVIK_BAD_CALL);
    EXPECT_EQ(std::memcmp(r.get(), &before, sizeof before), 0);
    char text[64];
    size_t size = 0;
    EXPECT_EQ(zelvik_get_value(c.no_sets ? nullptr : &r->sets, c.no_details ? nullptr : &r->details, field, c.slot,
                               c.position, text, sizeof text, &size, c.no_value ? nullptr : &v),
              c.typed == nullptr ? ZELVIK_OK : ZELVIK_BAD_CALL);
  }
  // Typing nothing at all is typing an empty text.
  zelvik_value v;
  EXPECT_EQ(zelvik_set_value(&r->sets, &r->details, ZELVIK_TORSE, 0, 0, nullptr, 0, &v), ZELVIK_OK);
  EXPECT_EQ(r->sets.slots[0].torse[0], 0);
}

// A value is shown only into room for all of it: the room it takes is
// said either way.
TEST(Fields, ValuesAreShownOnlyWhereTheyFit) {
  auto r = std::make_unique<records>();
  zelvik_value v;
  ASSERT_EQ(zelvik_set_value(&r->sets, &r->details, ZELVIK_CLIENT, 0, 0, "abcd", 4, &v), ZELVIK_OK);
  ASSERT_EQ(zelvik_set_value(&r->sets, &r->details, ZELVIK_GANTS, 3, 2, "-123", 4, &v), ZELVIK_OK);
  for (const auto& [field, slot, position] : {std::tuple{ZELVIK_CLIENT, 0, 0}, std::tuple{ZELVIK_GANTS, 3, 2}}) {
    SCOPED_TRACE(field);
    char text[8] = "zzzzzzz";
    size_t size = 0;
    EXPECT_EQ(zelvik_get_value(&r->sets, &r->details, field, slot, position, text, 3, &size, &v), ZELVIK_BAD_CALL);
    EXPECT_EQ(size, 4u);
    EXPECT_EQ(std::string(text), "zzzzzzz");
    EXPECT_EQ(zelvik_get_value(&r->sets, &r->details, field, slot, position, text, 4, &size, &v), ZELVIK_OK);
    EXPECT_EQ(size, 4u);
    EXPECT_EQ(std::string(text, 5), field == ZELVIK_CLIENT ? "abcdz" : "-123z");
    EXPECT_EQ(zelvik_get_value(&r->sets, &r->details, field, slot, position, nullptr, 1, &size, &v), ZELVIK_BAD_CALL);
    EXPECT_EQ(zelvik_get_value(&r->sets, &r->details, field, slot, position, text, 4, nullptr, &v), ZELVIK_BAD_CALL);
  }
  // No buffer is no room, even for one byte; asked with no room, a value
  // says the room it takes, and an empty one is shown whole.
  size_t size = 0;
  EXPECT_EQ(zelvik_get_value(&r->sets, &r->details, ZELVIK_TORSE, 0, 0, nullptr, 1, &size, &v), ZELVIK_BAD_CALL);
  EXPECT_EQ(zelvik_get_value(&r->sets, &r->details, ZELVIK_CLIENT, 0, 0, nullptr, 0, &size, &v), ZELVIK_BAD_CALL);
  EXPECT_EQ(size, 4u);
  EXPECT_EQ(zelvik_get_value(&r->sets, &r->details, ZELVIK_FAIL, 0, 0, nullptr, 0, &size, &v), ZELVIK_OK);
  EXPECT_EQ(size, 0u);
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
  const typed_text_case cases[] = {
      {ZELVIK_TITLE, std::string(30, 't'), std::string(30, 't'), 30, 0},
      {ZELVIK_TITLE, std::string(31, 't'), std::string(30, 't'), 30, 0},
      {ZELVIK_TITLE, std::string(29, 't') + e_acute, std::string(29, 't') + "\xc3", 30, 1},
      {ZELVIK_TITLE, std::string(28, 't') + e_acute + e_acute, std::string(28, 't') + e_acute, 30, 0},
      {ZELVIK_CLIENT, std::string(17, 'c'), std::string(16, 'c'), 16, 0},
      {ZELVIK_CLIENT, std::string("AB\0CD", 5), std::string("AB\0CD", 5), 5, 0},
      {ZELVIK_CLIENT, "first\nsecond", "first", 5, 0},
      {ZELVIK_CLIENT, "ab\ncd\nef", "ab", 2, 0},
      {ZELVIK_WIN, std::string(33, 'w'), std::string(32, 'w'), 32, 0},
      {ZELVIK_DESCRIPTION, "one\r\ntwo\n", "one\ntwo\n", 9, 0},
      {ZELVIK_DESCRIPTION, std::string(260, 'd'), std::string(249, 'd'), 249, 0},
      {ZELVIK_FAIL, "", "", 0, 0},
  };
  for (const typed_text_case& c : cases) {
    SCOPED_TRACE(testing::Message() << zelvik_field_info(c.field)->key << " " << c.typed.size());
    auto r = std::make_unique<records>();
    zelvik_value v;
    const std::string earlier(40, 'e');
    ASSERT_EQ(zelvik_set_value(&r->sets, &r->details, c.field, 0, 0, earlier.data(), earlier.size(), &v), ZELVIK_OK);
    std::memset(&v, 0x5a, sizeof v);
    ASSERT_EQ(zelvik_set_value(&r->sets, &r->details, c.field, 0, 0, c.typed.data(), c.typed.size(), &v), ZELVIK_OK);
    EXPECT_EQ(v.number + v.whole + v.value + v.stored, 0u);
    EXPECT_EQ(v.typed_bytes, c.typed.size());
    EXPECT_EQ(v.kept_bytes, c.kept);
    EXPECT_EQ(v.splits_character, c.splits);
    EXPECT_TRUE(r->details.written & (1u << c.field));
    char text[300];
    size_t size = 0;
    zelvik_value shown;
    ASSERT_EQ(zelvik_get_value(&r->sets, &r->details, c.field, 0, 0, text, sizeof text, &size, &shown), ZELVIK_OK);
    EXPECT_EQ(std::string(text, size), c.stored);
    EXPECT_EQ(shown.typed_bytes, c.stored.size());
    EXPECT_EQ(shown.kept_bytes, c.stored.size());
  }
}

}  // namespace
