// The C interface of the core's codec: the games, the readers and writers
// of the records, the build of a quest's head over its template and the
// read-back, each run whole inside one call over the caller's bytes, with
// running out of memory caught here and returned as a status.
#include "zelvik.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <new>
#include <string>

#include "details_reader.h"
#include "details_writer.h"
#include "game.h"
#include "quest_dump.h"
#include "set_reader.h"
#include "set_writer.h"
#include "text_writer.h"

namespace {

// Gives `text` into a caller's buffer as every call of the core does:
// its size always, its bytes only when they all fit.
zelvik_status give(const std::string& text, char* out, size_t capacity, size_t* size) {
  *size = text.size();
  // The size excludes any terminating NUL: a text of 300 bytes fits a capacity of exactly 300, and
  // the caller gets those bytes with no NUL after them.
  if (text.size() > capacity) return ZELVIK_BAD_CALL;
  std::memcpy(out, text.data(), text.size());
  return ZELVIK_OK;
}

// Starts the head of a quest of `g` over its template: the template's first
// bytes, zero bytes past a shorter one's end. `head` may be the template's
// own bytes.
void start_head(const game& g, const unsigned char* template_bytes, size_t template_size, unsigned char* head) {
  const size_t head_size = static_cast<size_t>(quest_size(g));
  // For a quest of 2125 bytes, a template of 2124 gives 2124 bytes and one zero, and a template of
  // 2126 gives its first 2125. Bytes past the head are left to the caller.
  const size_t from_template = std::min(template_size, head_size);
  // A null template comes with size 0 and must not reach memmove. memmove, not memcpy, because the
  // caller's two buffers may overlap.
  if (from_template > 0 && head != template_bytes) std::memmove(head, template_bytes, from_template);
  std::memset(head + from_template, 0, head_size - from_template);
}

}  // namespace

extern "C" {

zelvik_game zelvik_game_for_option(char option) {
  const struct game* g = game_for_option(option);
  // A letter that stands for no game gives ZELVIK_NO_GAME, not an error status.
  return g != nullptr ? g->id : ZELVIK_NO_GAME;
}

char zelvik_game_option(zelvik_game game) {
  // The parameter hides the type of the same name here, so the type has to be written "struct
  // game".
  const struct game* g = find_game(game);
  return g != nullptr ? g->option : '\0';
}

const char* zelvik_game_name(zelvik_game game) {
  const struct game* g = find_game(game);
  return g != nullptr ? g->name : nullptr;
}

size_t zelvik_quest_size(zelvik_game game) {
  const struct game* g = find_game(game);
  // 0 marks an unknown game, so a caller sizing a buffer with this has to check for it first.
  return g != nullptr ? static_cast<size_t>(quest_size(*g)) : 0;
}

zelvik_status zelvik_read_sets(const zelvik_input* text, zelvik_sets* sets, const zelvik_report* report) {
  if (text == nullptr || sets == nullptr) return ZELVIK_BAD_CALL;
  try {
    // Allocated inside the try, so that a failure becomes a status: no exception may leave through
    // the C interface.
    auto in = std::make_unique<text_stream>();
    // The caller's slots may hold anything, such as an earlier read, so each is reset before the
    // text is looked at.
    for (set_record& r : sets->slots) init_set(r);
    bool found[kSlots];
    text_begin(*in, *text, report, ZELVIK_SET_FILE);
    const set_stage_status st = read_sets(*in, sets->slots, found);
    // Copied before the status is checked, so the flags reach the caller on failure too. This
    // relies on read_sets setting every element of found, which starts uninitialised.
    for (int slot = 0; slot < kSlots; ++slot) sets->found[slot] = found[slot] ? 1 : 0;
    // Too many sets takes precedence over a read error. The error flag means something only once
    // reading has ended, so records may be partly filled when ZELVIK_NO_SET_FILE is returned.
    if (st == set_stage_status::too_many_sets) return ZELVIK_TOO_MANY_SETS;
    return in->error ? ZELVIK_NO_SET_FILE : ZELVIK_OK;
  } catch (const std::bad_alloc&) {
    return ZELVIK_OUT_OF_MEMORY;
  }
}

zelvik_status zelvik_read_details(const zelvik_input* text, zelvik_details* details, const zelvik_report* report) {
  if (text == nullptr || details == nullptr) return ZELVIK_BAD_CALL;
  try {
    auto in = std::make_unique<text_stream>();
    init_quest(details->record);
    text_begin(*in, *text, report, ZELVIK_DETAILS_FILE);
    // Kept beside the record for the caller; neither the build nor the text writers in this
    // interface consult it.
    details->written = read_details(*in, details->record);
    return in->error ? ZELVIK_NO_DETAILS_FILE : ZELVIK_OK;
  } catch (const std::bad_alloc&) {
    return ZELVIK_OUT_OF_MEMORY;
  }
}

zelvik_status zelvik_build_records(zelvik_game game, const unsigned char* template_bytes, size_t template_size,
                                   const zelvik_sets* sets, const zelvik_details* details, unsigned char* head,
                                   size_t capacity, size_t* size) {
  const struct game* g = find_game(game);
  // A null template is accepted with size 0 and counts as an empty one, so the build then starts
  // from a head of zeros.
  if (g == nullptr || (template_bytes == nullptr && template_size > 0) || sets == nullptr || details == nullptr ||
      head == nullptr || size == nullptr) {
    return ZELVIK_BAD_CALL;
  }
  *size = static_cast<size_t>(quest_size(*g));
  // The needed size has already been stored, so a caller refused here can allocate that much and
  // call again; head is still untouched.
  if (capacity < *size) return ZELVIK_BAD_CALL;
  // Has to come first: it fills the whole head and would wipe out any set or details written
  // before it.
  start_head(*g, template_bytes, template_size, head);
  for (int slot = 0; slot < kSlots; ++slot) {
    // A slot that was not found keeps the template's bytes. With found set only for slot 1, slots
    // 0 and 2 stay as the template has them.
    if (sets->found[slot]) write_set(g->layout, sets->slots[slot], slot, head);
  }
  // Unlike the sets, the details are written without a condition, so an empty details text still
  // replaces the template's.
  write_details(g->layout, details->record, head);
  return ZELVIK_OK;
}

zelvik_status zelvik_build(zelvik_game game, const unsigned char* template_bytes, size_t template_size,
                           const zelvik_input* sets, const zelvik_input* details, unsigned char* head,
                           size_t capacity, size_t* size, const zelvik_report* report) {
  const struct game* g = find_game(game);
  if (g == nullptr || (template_bytes == nullptr && template_size > 0) || sets == nullptr || details == nullptr ||
      head == nullptr || size == nullptr) {
    return ZELVIK_BAD_CALL;
  }
  *size = static_cast<size_t>(quest_size(*g));
  // Checked before any text is read, so a buffer that is too small costs no reading and brings no
  // reports.
  if (capacity < *size) return ZELVIK_BAD_CALL;
  try {
    auto records = std::make_unique<std::pair<zelvik_sets, zelvik_details>>();
    // The sets are read first, so their failure hides one in the details, and reports come in that
    // order. head is written only after both reads succeed, so a failed read leaves it as it was.
    if (zelvik_status st = zelvik_read_sets(sets, &records->first, report); st != ZELVIK_OK) return st;
    if (zelvik_status st = zelvik_read_details(details, &records->second, report); st != ZELVIK_OK) return st;
    return zelvik_build_records(game, template_bytes, template_size, &records->first, &records->second, head,
                                capacity, size);
  } catch (const std::bad_alloc&) {
    return ZELVIK_OUT_OF_MEMORY;
  }
}

zelvik_status zelvik_decode(zelvik_game game, const unsigned char* quest, size_t size, zelvik_sets* sets,
                            zelvik_details* details, const zelvik_report* report) {
  const struct game* g = find_game(game);
  if (g == nullptr || (quest == nullptr && size > 0) || sets == nullptr || details == nullptr) return ZELVIK_BAD_CALL;
  // The decoders get no length, so this check is what keeps them inside the buffer. Longer input
  // is accepted, since a quest file may carry template bytes past its head.
  if (size < static_cast<size_t>(quest_size(*g))) return ZELVIK_QUEST_TOO_SHORT;
  try {
    decode_sets(quest, g->layout, *sets);
    decode_details(quest, g->layout, *details, report);
    return ZELVIK_OK;
  } catch (const std::bad_alloc&) {
    return ZELVIK_OUT_OF_MEMORY;
  }
}

zelvik_status zelvik_write_sets(const zelvik_sets* sets, char* text, size_t capacity, size_t* size,
                                const zelvik_report* report) {
  if (sets == nullptr || text == nullptr || size == nullptr) return ZELVIK_BAD_CALL;
  try {
    // The text is made in full before the capacity is compared, so a caller that asks for the size
    // first and then calls again runs the writer, and whatever it reports, twice.
    return give(write_set_text(*sets, report), text, capacity, size);
  } catch (const std::bad_alloc&) {
    return ZELVIK_OUT_OF_MEMORY;
  }
}

zelvik_status zelvik_write_details(const zelvik_details* details, char* text, size_t capacity, size_t* size,
                                   const zelvik_report* report) {
  if (details == nullptr || text == nullptr || size == nullptr) return ZELVIK_BAD_CALL;
  try {
    return give(write_details_text(details->record, report), text, capacity, size);
  } catch (const std::bad_alloc&) {
    return ZELVIK_OUT_OF_MEMORY;
  }
}

zelvik_status zelvik_read_quest(zelvik_game game, const unsigned char* quest, size_t size,
                                const unsigned char* template_bytes, size_t template_size, zelvik_sets* sets,
                                zelvik_details* details, const zelvik_report* report) {
  const struct game* g = find_game(game);
  if (g == nullptr || (quest == nullptr && size > 0) || (template_bytes == nullptr && template_size > 0) ||
      sets == nullptr || details == nullptr) {
    return ZELVIK_BAD_CALL;
  }
  if (size < static_cast<size_t>(quest_size(*g))) return ZELVIK_QUEST_TOO_SHORT;
  try {
    decode_sets(quest, g->layout, *sets);
    decode_details(quest, g->layout, *details, report);
    // Null here means "do not compare", unlike in a build. A non-null template of size 0 is still
    // compared, as a head of zeros.
    if (template_bytes == nullptr) return ZELVIK_OK;
    // The template's slots, from the head a build starts with.
    std::string head(static_cast<size_t>(quest_size(*g)), '\0');
    unsigned char* const head_bytes = reinterpret_cast<unsigned char*>(head.data());
    // Shares the build's own start, so a short template is compared with the same zero bytes that
    // a build would have put after it.
    start_head(*g, template_bytes, template_size, head_bytes);
    auto template_sets = std::make_unique<zelvik_sets>();
    decode_sets(head_bytes, g->layout, *template_sets);
    // Adjusts only the sets; the details stay as decoded.
    cut_items_to_template(*sets, template_sets.get());
    return ZELVIK_OK;
  } catch (const std::bad_alloc&) {
    return ZELVIK_OUT_OF_MEMORY;
  }
}

zelvik_status zelvik_write_texts(const zelvik_sets* sets, const zelvik_details* details, char* set_text,
                                 size_t set_capacity, size_t* set_size, char* details_text, size_t details_capacity,
                                 size_t* details_size, const zelvik_report* report) {
  if (sets == nullptr || details == nullptr || set_text == nullptr || set_size == nullptr ||
      details_text == nullptr || details_size == nullptr) {
    return ZELVIK_BAD_CALL;
  }
  try {
    const std::string set_file = write_set_text(*sets, report);
    // Passes ZELVIK_QUEST_FILE, where zelvik_write_details leaves that argument at its default.
    const std::string details_file = write_details_text(details->record, report, ZELVIK_QUEST_FILE);
    *set_size = set_file.size();
    *details_size = details_file.size();
    // Both sizes are stored and both capacities checked before any copy, so the caller never gets
    // one text without the other. Texts of 400 and 900 bytes with capacities of 512 and 800 copy
    // nothing and give back 400 and 900.
    if (set_file.size() > set_capacity || details_file.size() > details_capacity) return ZELVIK_BAD_CALL;
    // The result can be ignored, because the check above has already shown that this text fits.
    give(set_file, set_text, set_capacity, set_size);
    return give(details_file, details_text, details_capacity, details_size);
  } catch (const std::bad_alloc&) {
    return ZELVIK_OUT_OF_MEMORY;
  }
}

zelvik_status zelvik_dump(zelvik_game game, const unsigned char* quest, size_t size,
                          const unsigned char* template_bytes, size_t template_size, char* set_text,
                          size_t set_capacity, size_t* set_size, char* details_text, size_t details_capacity,
                          size_t* details_size, const zelvik_report* report) {
  // Only the output arguments are checked here, before any decoding; zelvik_read_quest checks the
  // game, the quest and the template.
  if (set_text == nullptr || set_size == nullptr || details_text == nullptr || details_size == nullptr) {
    return ZELVIK_BAD_CALL;
  }
  try {
    auto records = std::make_unique<std::pair<zelvik_sets, zelvik_details>>();
    if (zelvik_status st = zelvik_read_quest(game, quest, size, template_bytes, template_size, &records->first,
                                             &records->second, report);
        st != ZELVIK_OK) {
      // The two sizes have not been set at this point, so they mean nothing to the caller after
      // this return.
      return st;
    }
    // The records live only for this call, so a retry with larger buffers decodes the quest again
    // from the start.
    return zelvik_write_texts(&records->first, &records->second, set_text, set_capacity, set_size, details_text,
                              details_capacity, details_size, report);
  } catch (const std::bad_alloc&) {
    return ZELVIK_OUT_OF_MEMORY;
  }
}

}  // extern "C"
