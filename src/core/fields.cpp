// The fields of the records, for callers that show them one by one (the
// editor's forms): the field table, made from the games' layouts; where
// the quest keeps each value; and a value typed into a form read as its
// text would give it, by the same readers a build uses.
#include <cstdio>
#include <cstring>
#include <new>
#include <string>
#include <string_view>

#include "details_reader.h"
#include "fields.h"
#include "game.h"
#include "records.h"
#include "text_stream.h"
#include "zelvik.h"

namespace {

constexpr const quest_layout* kLayouts[ZELVIK_GAMES] = {&kMhp3rdLayout, &kMhfuLayout};

struct field_table {
  zelvik_field rows[ZELVIK_FIELDS];
};

constexpr zelvik_field public_row(const quest_layout* const (&games)[ZELVIK_GAMES], const field_layout& f) {
  zelvik_field out{f.id, f.source, f.key, f.keyword, f.name, f.rule, f.values, f.first_value_bytes, f.value_bytes,
                   f.places, {}, {}, f.record_offset, f.record_bytes, f.pairs ? 1 : 0};
  for (int g = 0; g < ZELVIK_GAMES; ++g) {
    const field_layout* in_game = field_in(games[g]->fields, f.id);
    out.text_limit[g] = in_game->text_limit;
    out.stored_bytes[g] = in_game->stored_bytes;
  }
  return out;
}

constexpr field_table make_table() {
  field_table t{};
  for (const field_layout& f : kRecordFields) t.rows[f.id] = public_row(kLayouts, f);
  return t;
}

constexpr field_table kFields = make_table();

// The value as `bytes` bytes hold it: 70000 in two is 70000 - 65536 = 4464, and -1 is 65535. Four
// bytes take the other branch because a shift by 32 is undefined for a 32-bit type.
uint64_t low_bytes(uint32_t value, int bytes) { return bytes >= 4 ? value : value & ((1u << (8 * bytes)) - 1); }

// What a number field's value is as a form shows it, and what the quest
// then holds.
void describe_number(const field_layout& f, int position, int32_t record_value, zelvik_value* v) {
  const int bytes = value_bytes(f, position);
  v->stored = low_bytes(static_cast<uint32_t>(record_value), bytes);
  if (f.rule == ZELVIK_MINUTES) {
    bool whole;
    v->value = minutes_of_time(record_value, 8 * bytes, &whole);
  } else if (f.rule == ZELVIK_HEXADECIMAL) {
    v->value = static_cast<uint32_t>(record_value);
  } else {
    v->value = record_value;
  }
}

// A number as its field's text writes it, into `text` (24 bytes).
std::string_view number_text(const field_layout& f, long long value, char* text) {
  const int n = std::snprintf(text, 24, f.rule == ZELVIK_HEXADECIMAL ? "%llx" : "%lld", value);
  return std::string_view(text, n > 0 ? static_cast<size_t>(n) : 0);
}

// The bytes a UTF-8 cut after `kept` of `line` would split a character.
bool splits_at(const std::string& line, size_t kept) {
  // UTF-8 continuation bytes are 10xxxxxx. If the first byte left out is one, its character began
  // before the cut: 29 letters and a two-byte é, cut after 30, keep only its first half. With
  // nothing left out there is no split.
  return kept < line.size() && (static_cast<unsigned char>(line[kept]) & 0xc0) == 0x80;
}

// The set value at `position` of `f` in `r`; null when there is none.
int32_t* set_value_at(set_record& r, const field_layout& f, int position) {
  if (position < 0 || position >= positions_of(f)) return nullptr;
  return set_value_in(r, f, position);
}

}  // namespace

zelvik_field field_info(const quest_layout* const (&games)[ZELVIK_GAMES], const field_layout& f) {
  return public_row(games, f);
}

zelvik_status set_value(std::span<const field_layout> fields, zelvik_sets* sets, zelvik_details* details,
                        zelvik_field_id id, int slot, int position, const char* typed, size_t size,
                        zelvik_value* value) {
  const field_layout* f = field_in(fields, id);
  if (f == nullptr || value == nullptr || (typed == nullptr && size > 0)) return ZELVIK_BAD_CALL;
  *value = zelvik_value{};
  value->typed_bytes = size;
  const zelvik_input input{typed, size, nullptr, nullptr};
  try {
    if (f->source == ZELVIK_SET_FILE) {
      if (sets == nullptr || slot < 0 || slot >= kSlots) return ZELVIK_BAD_CALL;
      set_record& r = sets->slots[slot];
      int32_t* at = set_value_at(r, *f, position);
      if (at == nullptr) return ZELVIK_BAD_CALL;
      // Read as the set reader reads a value: "%d", then nothing but blanks.
      text_stream in;
      text_begin(in, input, nullptr, ZELVIK_SET_FILE);
      int32_t number = 0;
      value->number = text_scan_int(in, &number);
      text_skip_space(in);
      value->whole = value->number && text_peek(in) == kEndOfFile;
      if (f->pairs && position / 2 >= r.nb_objets) {
        // New pairs up to this one start at zero, whatever the record held
        // past its last.
        for (int pair = r.nb_objets < 0 ? 0 : r.nb_objets; pair <= position / 2; ++pair) {
          *set_value_in(r, *f, 2 * pair) = 0;
          *set_value_in(r, *f, 2 * pair + 1) = 0;
        }
        r.nb_objets = position / 2 + 1;
      }
      *at = value->number ? number : 0;
      describe_number(*f, position, *at, value);
      return ZELVIK_OK;
    }
    if (details == nullptr || slot != 0 || position != 0) return ZELVIK_BAD_CALL;
    quest_record& r = details->record;
    if (!is_text(*f)) {
      // A number: read by the field's own reader, as the line after its
      // keyword line; what is not a number stores 0.
      text_stream in;
      text_begin(in, input, nullptr, ZELVIK_DETAILS_FILE);
      set_number(r, *f, 0);
      value->number = read_value(in, *f, r);
      text_skip_space(in);
      value->whole = value->number && text_peek(in) == kEndOfFile;
      describe_number(*f, 0, static_cast<int32_t>(number_of(r, *f)), value);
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
    std::memset(text_in(r, *f), 0, f->record_bytes);
    read_value(in, *f, r);
    const size_t limit = f->text_limit;
    value->kept_bytes = line.size() < limit ? line.size() : limit;
    value->splits_character = splits_at(line, limit);
    details->written |= 1u << id;
    return ZELVIK_OK;
  } catch (const std::bad_alloc&) {
    return ZELVIK_OUT_OF_MEMORY;
  }
}

zelvik_status get_value(std::span<const field_layout> fields, const zelvik_sets* sets, const zelvik_details* details,
                        zelvik_field_id id, int slot, int position, char* text, size_t capacity, size_t* size,
                        zelvik_value* value) {
  const field_layout* f = field_in(fields, id);
  if (f == nullptr || value == nullptr || size == nullptr || (text == nullptr && capacity > 0)) {
    return ZELVIK_BAD_CALL;
  }
  *value = zelvik_value{};
  char shown_bytes[sizeof(quest_record)];
  std::string_view shown;
  char number[24];
  if (f->source == ZELVIK_SET_FILE) {
    if (sets == nullptr || slot < 0 || slot >= kSlots) return ZELVIK_BAD_CALL;
    if (position < 0 || position >= positions_of(*f)) return ZELVIK_BAD_CALL;
    value->number = value->whole = 1;
    const int32_t at = set_value_of(sets->slots[slot], *f, position);
    describe_number(*f, position, at, value);
    shown = number_text(*f, value->value, number);
  } else {
    if (details == nullptr || slot != 0 || position != 0) return ZELVIK_BAD_CALL;
    const quest_record& r = details->record;
    if (!is_text(*f)) {
      value->number = value->whole = 1;
      describe_number(*f, 0, static_cast<int32_t>(number_of(r, *f)), value);
      shown = number_text(*f, value->value, number);
    } else {
      const char* const field = text_of(r, *f);
      size_t n = f->record_bytes;
      while (n > 0 && field[n - 1] == '\0') --n;
      std::memcpy(shown_bytes, field, n);
      shown = std::string_view(shown_bytes, n);
      const size_t limit = f->text_limit;
      value->typed_bytes = n;
      value->kept_bytes = n < limit ? n : limit;
    }
  }
  *size = shown.size();
  if (shown.size() > capacity) return ZELVIK_BAD_CALL;
  if (!shown.empty()) std::memcpy(text, shown.data(), shown.size());
  return ZELVIK_OK;
}

extern "C" {

const zelvik_field* zelvik_field_info(zelvik_field_id id) {
  return id >= 0 && id < ZELVIK_FIELDS ? &kFields.rows[id] : nullptr;
}

long long zelvik_field_offset(zelvik_game game, zelvik_field_id id, int slot, int position) {
  const struct game* g = find_game(game);
  const field_layout* f = g != nullptr ? field_in(g->layout.fields, id) : nullptr;
  if (f == nullptr) return -1;
  return value_at(g->layout, *f, slot, position);
}

zelvik_status zelvik_set_value(zelvik_sets* sets, zelvik_details* details, zelvik_field_id id, int slot,
                               int position, const char* typed, size_t size, zelvik_value* value) {
  return set_value(kRecordFields, sets, details, id, slot, position, typed, size, value);
}

zelvik_status zelvik_get_value(const zelvik_sets* sets, const zelvik_details* details, zelvik_field_id id, int slot,
                               int position, char* text, size_t capacity, size_t* size, zelvik_value* value) {
  return get_value(kRecordFields, sets, details, id, slot, position, text, capacity, size, value);
}

}  // extern "C"
