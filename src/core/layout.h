// The layout of a quest as data: one table per game of every field of the
// records, each with its key, the keyword its text gives it, where the
// record keeps it, where the game's quest keeps it, the bytes of each value,
// how many values it has, and its rule (a decimal or hexadecimal number,
// minutes, a one-line text or a text to the end of the file, each text with
// its limit). The writers, the read-back, the text writers, the readers'
// keywords, the field table and the typed values all walk a table; none
// lists the fields by hand.
#ifndef ZELVIK_LAYOUT_H_
#define ZELVIK_LAYOUT_H_

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <span>

#include "records.h"

// One field of the records and where one game's quest keeps it.
struct field_layout {
  zelvik_field_id id;
  zelvik_source source;  // ZELVIK_SET_FILE or ZELVIK_DETAILS_FILE
  const char* key;       // its name in the records
  const char* keyword;   // as its text gives it
  // The details reader compares the keyword with the whole line (line end
  // included) rather than looking for it in the line.
  bool whole_line;
  const char* name;      // as the editor names it
  zelvik_rule rule;
  // A set field: its values in a slot (the items: their pairs, as many
  // as the record's item count); a details field: 1.
  int values;
  bool pairs;
  // The quest's bytes for the first value and for each other one (an item
  // pair's number and quantity are a value each); 0 for a text.
  int first_value_bytes;
  int value_bytes;
  // A text: the most bytes its text gives, and the record's bytes that its
  // text carries (those that a build of some game writes).
  size_t text_limit;
  size_t text_bytes;
  // Where the record (set_record or quest_record) keeps it.
  size_t record_offset;
  size_t record_bytes;
  // Where the quest keeps it: a set field at at[0] from each slot's start,
  // a details field at each of at[0] to at[places - 1]; its bytes there.
  int64_t at[4];
  int places;
  size_t stored_bytes;
};

// A game's quest: where its set slots start, and its fields in the order
// the records, the texts and the editor give them.
struct quest_layout {
  int64_t slot_base;
  int64_t slot_stride;
  std::span<const field_layout> fields;
};

// --- The fields, each stated once; a game's table places them. --------

namespace field_rows {

constexpr field_layout piece(zelvik_field_id id, const char* key, const char* keyword, const char* name,
                             size_t record_offset, int64_t at) {
  return {id, ZELVIK_SET_FILE, key, keyword, false, name, ZELVIK_DECIMAL, 5, false, kValueBytes, kValueBytes, 0, 0,
          record_offset, 5 * sizeof(int32_t), {at}, 1, kPieceBytes};
}
constexpr field_layout torse(int64_t at) { return piece(ZELVIK_TORSE, "torse", "TORSE:", "Chest", offsetof(set_record, torse), at); }
constexpr field_layout gants(int64_t at) { return piece(ZELVIK_GANTS, "gants", "GANTS:", "Arms", offsetof(set_record, gants), at); }
constexpr field_layout taille(int64_t at) { return piece(ZELVIK_TAILLE, "taille", "TAILLE:", "Waist", offsetof(set_record, taille), at); }
constexpr field_layout jambes(int64_t at) { return piece(ZELVIK_JAMBES, "jambes", "JAMBES:", "Legs", offsetof(set_record, jambes), at); }
constexpr field_layout casque(int64_t at) { return piece(ZELVIK_CASQUE, "casque", "CASQUE:", "Head", offsetof(set_record, casque), at); }
// The weapon's first value is one byte.
constexpr field_layout arme(int64_t at) {
  return {ZELVIK_ARME, ZELVIK_SET_FILE, "arme", "ARME:", false, "Weapon", ZELVIK_DECIMAL, 6, false,
          kArmeFirstBytes, kValueBytes, 0, 0, offsetof(set_record, arme), sizeof(set_record::arme), {at}, 1,
          kArmeBytes};
}
constexpr field_layout objets(int64_t at) {
  return {ZELVIK_OBJETS, ZELVIK_SET_FILE, "objets", "OBJETS:", false, "Items", ZELVIK_DECIMAL, kMaxObjets, true,
          kValueBytes, kValueBytes, 0, 0, offsetof(set_record, objets), sizeof(set_record::objets), {at}, 1,
          kObjetBytes * kMaxObjets};
}
// A one-line text keeps at most its record's bytes less two (the reader's
// line end and terminator).
constexpr field_layout line(zelvik_field_id id, const char* key, const char* keyword, bool whole_line,
                            const char* name, size_t record_offset, size_t record_bytes, size_t text_bytes,
                            int64_t at, size_t stored_bytes) {
  return {id, ZELVIK_DETAILS_FILE, key, keyword, whole_line, name, ZELVIK_LINE, 1, false, 0, 0, record_bytes - 2,
          text_bytes, record_offset, record_bytes, {at}, 1, stored_bytes};
}
// The title's last two record bytes are never written: a quest keeps 30.
constexpr field_layout title(int64_t at) {
  return line(ZELVIK_TITLE, "title", "TITLE:", false, "Title", offsetof(quest_record, title), kTitleSize,
              kTitleWritten, at, kTitleWritten);
}
constexpr field_layout client(int64_t at) {
  return line(ZELVIK_CLIENT, "client", "CLIENT:", false, "Client", offsetof(quest_record, client), kClientSize,
              kClientSize, at, kClientSize);
}
constexpr field_layout pmonstre(int64_t at) {
  return line(ZELVIK_PMONSTRE, "pmonstre", "PMONSTRE:", true, "Second monster text",
              offsetof(quest_record, pmonstre), kPmonstreSize, kPmonstreSize, at, kPmonstreSize);
}
// A game may keep fewer bytes of the win text than the record holds.
constexpr field_layout win(int64_t at, size_t stored_bytes) {
  return line(ZELVIK_WIN, "win", "WIN:", false, "Win", offsetof(quest_record, win), kWinSize, kWinSize, at,
              stored_bytes);
}
constexpr field_layout fail(int64_t at) {
  return line(ZELVIK_FAIL, "fail", "FAIL:", false, "Fail", offsetof(quest_record, fail), kFailSize, kFailSize, at,
              kFailSize);
}
// The description runs to the end of the file: all but its terminator.
constexpr field_layout description(int64_t at) {
  return {ZELVIK_DESCRIPTION, ZELVIK_DETAILS_FILE, "description", "DESCRIPTION:", false, "Description", ZELVIK_TEXT,
          1, false, 0, 0, kDescriptionSize - 1, kDescriptionSize, offsetof(quest_record, description),
          kDescriptionSize, {at}, 1, kDescriptionSize};
}
constexpr field_layout temps(int64_t at) {
  return {ZELVIK_TEMPS, ZELVIK_DETAILS_FILE, "temps", "TEMPS:", false, "Time (minutes)", ZELVIK_MINUTES, 1, false,
          kTempsBytes, kTempsBytes, 0, 0, offsetof(quest_record, temps), sizeof(int32_t), {at}, 1, kTempsBytes};
}
// The monster number's byte stands at four places.
constexpr field_layout monstre(int64_t a, int64_t b, int64_t c, int64_t d) {
  return {ZELVIK_MONSTRE, ZELVIK_DETAILS_FILE, "monstre", "MONSTRE:", true, "Monster (hexadecimal)",
          ZELVIK_HEXADECIMAL, 1, false, 1, 1, 0, 0, offsetof(quest_record, monstre), sizeof(uint32_t), {a, b, c, d},
          4, 1};
}
constexpr field_layout etoiles(int64_t at) {
  return {ZELVIK_ETOILES, ZELVIK_DETAILS_FILE, "etoiles", "ETOILES:", false, "Stars", ZELVIK_DECIMAL, 1, false, 1, 1, 0,
          0, offsetof(quest_record, etoiles), sizeof(int32_t), {at}, 1, 1};
}

}  // namespace field_rows

// The two games' tables, in the order of zelvik_field_id. The MHFU slot
// keeps the legs and head before the chest, and only 32 bytes of the
// MHP3rd win text stand before its fail text.
inline constexpr field_layout kMhp3rdFields[] = {
    field_rows::torse(13),
    field_rows::gants(25),
    field_rows::taille(37),
    field_rows::jambes(49),
    field_rows::casque(61),
    field_rows::arme(0),
    field_rows::objets(83),
    field_rows::title(224),
    field_rows::temps(168),
    field_rows::monstre(196, 212, 2028, 2124),
    field_rows::etoiles(182),
    field_rows::client(600),
    field_rows::pmonstre(580),
    field_rows::win(260, 32),
    field_rows::fail(292),
    field_rows::description(328),
};
inline constexpr field_layout kMhfuFields[] = {
    field_rows::torse(37),
    field_rows::gants(49),
    field_rows::taille(61),
    field_rows::jambes(13),
    field_rows::casque(25),
    field_rows::arme(0),
    field_rows::objets(71),
    field_rows::title(442),
    field_rows::temps(96),
    field_rows::monstre(116, 128, 3100, 2988),
    field_rows::etoiles(106),
    field_rows::client(816),
    field_rows::pmonstre(794),
    field_rows::win(476, kWinSize),
    field_rows::fail(512),
    field_rows::description(544),
};

inline constexpr quest_layout kMhp3rdLayout{705, 208, kMhp3rdFields};
inline constexpr quest_layout kMhfuLayout{1619, 154, kMhfuFields};

// The fields as the records and their texts know them, the same in every
// game's table but for where the quest keeps them.
inline constexpr std::span<const field_layout> kRecordFields = kMhp3rdFields;

// The row of `id` in `fields`; null when there is none.
constexpr const field_layout* field_in(std::span<const field_layout> fields, zelvik_field_id id) {
  for (const field_layout& f : fields) {
    if (f.id == id) return &f;
  }
  return nullptr;
}

// --- Values ------------------------------------------------------------

// The positions of a set field's values: the items' pairs each give two,
// the number at 2 * pair and the quantity at 2 * pair + 1.
constexpr int positions_of(const field_layout& f) { return f.pairs ? 2 * f.values : f.values; }

// The positions of a set field that a record gives: for the items, those
// of its first nb_objets pairs (never fewer than none nor more than the
// room).
int positions_given(const field_layout& f, const set_record& r);

// The quest's bytes of the value at `position`, and where they stand from
// the field's place.
constexpr int value_bytes(const field_layout& f, int position) {
  return position == 0 ? f.first_value_bytes : f.value_bytes;
}
constexpr int64_t value_offset(const field_layout& f, int position) {
  return position == 0 ? 0 : f.first_value_bytes + int64_t{f.value_bytes} * (position - 1);
}

// The value at `position` of a set field, and a details number, in a
// record; their 32 bits.
inline int32_t* set_value_in(set_record& r, const field_layout& f, int position) {
  return reinterpret_cast<int32_t*>(reinterpret_cast<unsigned char*>(&r) + f.record_offset) + position;
}
inline int32_t set_value_of(const set_record& r, const field_layout& f, int position) {
  int32_t v;
  std::memcpy(&v, reinterpret_cast<const unsigned char*>(&r) + f.record_offset + sizeof v * position, sizeof v);
  return v;
}
inline uint32_t number_of(const quest_record& r, const field_layout& f) {
  uint32_t v;
  std::memcpy(&v, reinterpret_cast<const unsigned char*>(&r) + f.record_offset, sizeof v);
  return v;
}
inline void set_number(quest_record& r, const field_layout& f, uint32_t v) {
  std::memcpy(reinterpret_cast<unsigned char*>(&r) + f.record_offset, &v, sizeof v);
}
// A details text's bytes in a record (record_bytes of them).
inline char* text_in(quest_record& r, const field_layout& f) {
  return reinterpret_cast<char*>(&r) + f.record_offset;
}
inline const char* text_of(const quest_record& r, const field_layout& f) {
  return reinterpret_cast<const char*>(&r) + f.record_offset;
}

constexpr bool is_text(const field_layout& f) { return f.rule == ZELVIK_LINE || f.rule == ZELVIK_TEXT; }

// One past the highest byte of a quest that `layout` writes or reads.
int64_t quest_end(const quest_layout& layout);

// Where the quest keeps the value at slot, position of field `f` (a
// details field's position is its place); -1 when there is no such value.
int64_t value_at(const quest_layout& layout, const field_layout& f, int slot, int position);

#endif  // ZELVIK_LAYOUT_H_
