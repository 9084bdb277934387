// The fields of the records, for callers that show them one by one (the
// editor's forms): one table of what each is called, how its text writes
// it and how the quest stores it; where the quest keeps each value; and a
// value typed into a form read as its text would give it, by the same
// readers a build uses.
#include <cstdio>
#include <cstring>
#include <new>
#include <string>
#include <string_view>

#include "details_reader.h"
#include "game.h"
#include "records.h"
#include "text_stream.h"
#include "zelvik.h"

namespace {

const zelvik_field kFields[ZELVIK_FIELDS] = {
    {ZELVIK_CHEST, ZELVIK_SET_FILE, "chest", "TORSE:", "Chest", ZELVIK_DECIMAL, 5, kValueBytes, kValueBytes, 1,
     {0, 0}, {kPieceBytes, kPieceBytes}},
    {ZELVIK_ARMS, ZELVIK_SET_FILE, "arms", "GANTS:", "Arms", ZELVIK_DECIMAL, 5, kValueBytes, kValueBytes, 1,
     {0, 0}, {kPieceBytes, kPieceBytes}},
    {ZELVIK_WAIST, ZELVIK_SET_FILE, "waist", "TAILLE:", "Waist", ZELVIK_DECIMAL, 5, kValueBytes, kValueBytes, 1,
     {0, 0}, {kPieceBytes, kPieceBytes}},
    {ZELVIK_LEGS, ZELVIK_SET_FILE, "legs", "JAMBES:", "Legs", ZELVIK_DECIMAL, 5, kValueBytes, kValueBytes, 1,
     {0, 0}, {kPieceBytes, kPieceBytes}},
    {ZELVIK_HEAD, ZELVIK_SET_FILE, "head", "CASQUE:", "Head", ZELVIK_DECIMAL, 5, kValueBytes, kValueBytes, 1,
     {0, 0}, {kPieceBytes, kPieceBytes}},
    {ZELVIK_WEAPON, ZELVIK_SET_FILE, "weapon", "ARME:", "Weapon", ZELVIK_DECIMAL, 6, kWeaponFirstBytes, kValueBytes, 1,
     {0, 0}, {kWeaponBytes, kWeaponBytes}},
    {ZELVIK_ITEMS, ZELVIK_SET_FILE, "items", "OBJETS:", "Items", ZELVIK_DECIMAL, kMaxItems, kValueBytes,
     kValueBytes, 1, {0, 0}, {kItemBytes * kMaxItems, kItemBytes * kMaxItems}},
    {ZELVIK_TITLE, ZELVIK_DETAILS_FILE, "title", "TITLE:", "Title", ZELVIK_LINE, 1, 0, 0, 1,
     {kTitleSize - 2, kTitleSize - 2}, {kTitleWritten, kTitleWritten}},
    {ZELVIK_TIME, ZELVIK_DETAILS_FILE, "time", "TEMPS:", "Time (minutes)", ZELVIK_MINUTES, 1, kTimeBytes,
     kTimeBytes, 1, {0, 0}, {kTimeBytes, kTimeBytes}},
    {ZELVIK_MONSTER, ZELVIK_DETAILS_FILE, "monster", "MONSTRE:", "Monster (hexadecimal)", ZELVIK_HEXADECIMAL, 1, 1, 1,
     4, {0, 0}, {1, 1}},
    {ZELVIK_STARS, ZELVIK_DETAILS_FILE, "stars", "ETOILES:", "Stars", ZELVIK_DECIMAL, 1, 1, 1, 1, {0, 0}, {1, 1}},
    {ZELVIK_CLIENT, ZELVIK_DETAILS_FILE, "client", "CLIENT:", "Client", ZELVIK_LINE, 1, 0, 0, 1,
     {kClientSize - 2, kClientSize - 2}, {kClientSize, kClientSize}},
    {ZELVIK_SECOND_MONSTER, ZELVIK_DETAILS_FILE, "second_monster", "PMONSTRE:", "Second monster text", ZELVIK_LINE, 1,
     0, 0, 1,
     {kSecondMonsterSize - 2, kSecondMonsterSize - 2}, {kSecondMonsterSize, kSecondMonsterSize}},
    {ZELVIK_WIN, ZELVIK_DETAILS_FILE, "win", "WIN:", "Win", ZELVIK_LINE, 1, 0, 0, 1, {kWinSize - 2, kWinSize - 2},
     {32, kWinSize}},
    {ZELVIK_FAIL, ZELVIK_DETAILS_FILE, "fail", "FAIL:", "Fail", ZELVIK_LINE, 1, 0, 0, 1,
     {kFailSize - 2, kFailSize - 2}, {kFailSize, kFailSize}},
    {ZELVIK_DESCRIPTION, ZELVIK_DETAILS_FILE, "description", "DESCRIPTION:", "Description", ZELVIK_TEXT, 1, 0, 0, 1,
     {kDescriptionSize - 1, kDescriptionSize - 1}, {kDescriptionSize, kDescriptionSize}},
};

bool is_set_field(zelvik_field_id id) { return id >= ZELVIK_CHEST && id <= ZELVIK_ITEMS; }

// The set value at `position` of `id` in `r`; null when there is none.
int32_t* set_value_at(set_record& r, zelvik_field_id id, int position) {
  int32_t* const pieces[] = {r.chest, r.arms, r.waist, r.legs, r.head, r.weapon};
  if (id == ZELVIK_ITEMS) {
    if (position < 0 || position >= 2 * kMaxItems) return nullptr;
    item_pair& pair = r.items[position / 2];
    return position % 2 == 0 ? &pair.id : &pair.qty;
  }
  if (position < 0 || position >= kFields[id].values) return nullptr;
  return &pieces[id][position];
}

// A text field's bytes in the record, and how many the record gives it.
char* text_field(quest_record& r, zelvik_field_id id, size_t* width) {
  switch (id) {
    case ZELVIK_TITLE: *width = kTitleSize; return r.title;
    case ZELVIK_WIN: *width = kWinSize; return r.win;
    case ZELVIK_FAIL: *width = kFailSize; return r.fail;
    case ZELVIK_SECOND_MONSTER: *width = kSecondMonsterSize; return r.second_monster;
    case ZELVIK_CLIENT: *width = kClientSize; return r.client;
    case ZELVIK_DESCRIPTION: *width = kDescriptionSize; return r.description;
    default: *width = 0; return nullptr;
  }
}

uint64_t low_bytes(uint32_t value, int bytes) { return bytes >= 4 ? value : value & ((1u << (8 * bytes)) - 1); }

// What a number field's value is as a form shows it, and what the quest
// then holds.
void describe_number(const zelvik_field& f, int position, int32_t record_value, zelvik_value* v) {
  const int bytes = position == 0 ? f.first_value_bytes : f.value_bytes;
  v->stored = low_bytes(static_cast<uint32_t>(record_value), bytes);
  if (f.rule == ZELVIK_MINUTES) {
    int32_t minutes;
    if (!minutes_for(static_cast<uint32_t>(record_value), 32, &minutes)) {
      minutes = static_cast<int32_t>((v->stored + kTimeUnit / 2) / kTimeUnit);
    }
    v->value = minutes;
  } else if (f.rule == ZELVIK_HEXADECIMAL) {
    v->value = static_cast<uint32_t>(record_value);
  } else {
    v->value = record_value;
  }
}

// A number as its field's text writes it, into `text` (24 bytes).
std::string_view number_text(const zelvik_field& f, long long value, char* text) {
  const int n = std::snprintf(text, 24, f.rule == ZELVIK_HEXADECIMAL ? "%llx" : "%lld", value);
  return std::string_view(text, n > 0 ? static_cast<size_t>(n) : 0);
}

// The bytes a UTF-8 cut after `kept` of `line` would split a character.
bool splits_at(const std::string& line, size_t kept) {
  return kept < line.size() && (static_cast<unsigned char>(line[kept]) & 0xc0) == 0x80;
}

}  // namespace

extern "C" {

const zelvik_field* zelvik_field_info(zelvik_field_id id) {
  return id >= 0 && id < ZELVIK_FIELDS ? &kFields[id] : nullptr;
}

long long zelvik_field_offset(zelvik_game game, zelvik_field_id id, int slot, int position) {
  const struct game* g = find_game(game);
  const zelvik_field* f = zelvik_field_info(id);
  if (g == nullptr || f == nullptr) return -1;
  if (is_set_field(id)) {
    const slot_layout& l = g->slots;
    const int positions = id == ZELVIK_ITEMS ? 2 * f->values : f->values;
    if (slot < 0 || slot >= kSlots || position < 0 || position >= positions) return -1;
    const int64_t blocks[] = {l.chest, l.arms, l.waist, l.legs, l.head, l.weapon, l.items};
    const int64_t base = l.base + l.stride * slot + blocks[id];
    if (id == ZELVIK_WEAPON) return position == 0 ? base : base + kWeaponFirstBytes + kValueBytes * (position - 1);
    return base + kValueBytes * position;
  }
  const details_layout& d = g->details;
  if (slot != 0 || position < 0 || position >= f->places) return -1;
  switch (id) {
    case ZELVIK_TITLE: return d.title;
    case ZELVIK_TIME: return d.time;
    case ZELVIK_MONSTER: return d.monster[position];
    case ZELVIK_STARS: return d.stars;
    case ZELVIK_CLIENT: return d.client;
    case ZELVIK_SECOND_MONSTER: return d.second_monster;
    case ZELVIK_WIN: return d.win;
    case ZELVIK_FAIL: return d.fail;
    case ZELVIK_DESCRIPTION: return d.description;
    default: return -1;
  }
}

zelvik_status zelvik_set_value(zelvik_sets* sets, zelvik_details* details, zelvik_field_id id, int slot,
                               int position, const char* typed, size_t size, zelvik_value* value) {
  const zelvik_field* f = zelvik_field_info(id);
  if (f == nullptr || value == nullptr || (typed == nullptr && size > 0)) return ZELVIK_BAD_CALL;
  *value = zelvik_value{};
  value->typed_bytes = size;
  const zelvik_input input{typed, size, nullptr, nullptr};
  try {
    if (is_set_field(id)) {
      if (sets == nullptr || slot < 0 || slot >= kSlots) return ZELVIK_BAD_CALL;
      set_record& r = sets->slots[slot];
      int32_t* at = set_value_at(r, id, position);
      if (at == nullptr) return ZELVIK_BAD_CALL;
      // Read as the set reader reads a value: "%d", then nothing but blanks.
      text_stream in;
      text_begin(in, input, nullptr, ZELVIK_SET_FILE);
      int32_t number = 0;
      value->number = text_scan_int(in, &number);
      text_skip_space(in);
      value->whole = value->number && text_peek(in) == kEndOfFile;
      if (id == ZELVIK_ITEMS && position / 2 >= r.item_count) {
        // New pairs up to this one start at zero, whatever the record held
        // past its last.
        for (int pair = r.item_count < 0 ? 0 : r.item_count; pair <= position / 2; ++pair) r.items[pair] = {0, 0};
        r.item_count = position / 2 + 1;
      }
      *at = value->number ? number : 0;
      describe_number(*f, position, *at, value);
      return ZELVIK_OK;
    }
    if (details == nullptr || slot != 0 || position != 0) return ZELVIK_BAD_CALL;
    quest_record& r = details->record;
    size_t width = 0;
    char* field = text_field(r, id, &width);
    if (field == nullptr) {
      // A number: read by the field's own reader, as the line after its
      // keyword line; what is not a number stores 0.
      text_stream in;
      text_begin(in, input, nullptr, ZELVIK_DETAILS_FILE);
      quest_record read = r;
      read.time = 0;
      read.monster = 0;
      read.stars = 0;
      value->number = read_value(in, id, read);
      text_skip_space(in);
      value->whole = value->number && text_peek(in) == kEndOfFile;
      const int32_t stored = id == ZELVIK_TIME    ? read.time
                             : id == ZELVIK_MONSTER ? static_cast<int32_t>(read.monster)
                                                    : read.stars;
      if (id == ZELVIK_TIME) r.time = stored;
      if (id == ZELVIK_MONSTER) r.monster = static_cast<uint32_t>(stored);
      if (id == ZELVIK_STARS) r.stars = stored;
      describe_number(*f, 0, stored, value);
      details->written |= 1u << id;
      return ZELVIK_OK;
    }
    // A text: read by its reader from the text and a line end after it,
    // as a details file would give it.
    std::string text(typed, size);
    const std::string line = f->rule == ZELVIK_LINE ? text.substr(0, text.find('\n')) : text;
    text += '\n';
    const zelvik_input with_end{text.data(), text.size(), nullptr, nullptr};
    text_stream in;
    text_begin(in, with_end, nullptr, ZELVIK_DETAILS_FILE);
    std::memset(field, 0, width);
    read_value(in, id, r);
    const size_t limit = f->text_limit[0];
    value->kept_bytes = line.size() < limit ? line.size() : limit;
    value->splits_character = splits_at(line, limit);
    details->written |= 1u << id;
    return ZELVIK_OK;
  } catch (const std::bad_alloc&) {
    return ZELVIK_OUT_OF_MEMORY;
  }
}

zelvik_status zelvik_get_value(const zelvik_sets* sets, const zelvik_details* details, zelvik_field_id id, int slot,
                               int position, char* text, size_t capacity, size_t* size, zelvik_value* value) {
  const zelvik_field* f = zelvik_field_info(id);
  if (f == nullptr || value == nullptr || size == nullptr || (text == nullptr && capacity > 0)) {
    return ZELVIK_BAD_CALL;
  }
  *value = zelvik_value{};
  char shown_bytes[kDescriptionSize];
  std::string_view shown;
  char number[24];
  if (is_set_field(id)) {
    if (sets == nullptr || slot < 0 || slot >= kSlots) return ZELVIK_BAD_CALL;
    set_record r = sets->slots[slot];
    const int32_t* at = set_value_at(r, id, position);
    if (at == nullptr) return ZELVIK_BAD_CALL;
    value->number = value->whole = 1;
    describe_number(*f, position, *at, value);
    shown = number_text(*f, value->value, number);
  } else {
    if (details == nullptr || slot != 0 || position != 0) return ZELVIK_BAD_CALL;
    quest_record r = details->record;
    size_t width = 0;
    const char* field = text_field(r, id, &width);
    if (field == nullptr) {
      value->number = value->whole = 1;
      const int32_t stored = id == ZELVIK_TIME    ? r.time
                             : id == ZELVIK_MONSTER ? static_cast<int32_t>(r.monster)
                                                    : r.stars;
      describe_number(*f, 0, stored, value);
      shown = number_text(*f, value->value, number);
    } else {
      size_t n = width;
      while (n > 0 && field[n - 1] == '\0') --n;
      std::memcpy(shown_bytes, field, n);
      shown = std::string_view(shown_bytes, n);
      const size_t limit = f->text_limit[0];
      value->typed_bytes = n;
      value->kept_bytes = n < limit ? n : limit;
    }
  }
  *size = shown.size();
  if (shown.size() > capacity) return ZELVIK_BAD_CALL;
  if (!shown.empty()) std::memcpy(text, shown.data(), shown.size());
  return ZELVIK_OK;
}

}  // extern "C"
