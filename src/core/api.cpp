// The C interface of the core: the games, the readers and writers of the
// records, the build of a quest's bytes and the read-back, each run whole
// inside one call over the caller's bytes, with running out of memory
// caught here and returned as a status; and the messages of the statuses.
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

// What the command line says for each status: {path}, {game}, {size} and
// {needed} stand for the file, the game's name, its size and the size a
// quest takes. A null message is the game's own.
struct status_row {
  zelvik_status status;
  int exit_status;  // as the program returns it
  int stream;       // 1 standard output, 2 standard error
  const char* message;
};

const status_row kStatuses[] = {
    {ZELVIK_OK, 0, 1, "Done\n"},
    {ZELVIK_MISSING_ARGUMENTS, -1, 1, "Argument(s) manquant(s)\n"},
    {ZELVIK_NO_TEMPLATE, -6, 1, nullptr},
    {ZELVIK_CANNOT_CREATE, -3, 1, nullptr},
    {ZELVIK_NO_SET_FILE, -4, 1, "Fichier set inexistant\n"},
    {ZELVIK_NO_DETAILS_FILE, -5, 1, "Fichier details quête inexistant\n"},
    {ZELVIK_TOO_MANY_SETS, 1, 1, "Impossible de mettre plus de 5 sets\n"},
    {ZELVIK_CANNOT_WRITE, -7, 1, "Impossible d'écrire {path}\n"},
    {ZELVIK_OUT_OF_MEMORY, -7, 2, "zelvik: out of memory\n"},
    {ZELVIK_QUEST_TOO_SHORT, 1, 2,
     "zelvik-dump: {path} is too short for an {game} quest file: {size} bytes, at least {needed} needed\n"},
    {ZELVIK_BAD_CALL, 1, 2, "zelvik: the core was called with an unknown game or a missing or short buffer\n"},
};

const status_row* row_of(zelvik_status status) {
  for (const status_row& r : kStatuses) {
    if (r.status == status) return &r;
  }
  return nullptr;
}

// `text` with each {name} replaced by its value.
std::string filled(std::string text, const char* name, const std::string& value) {
  for (size_t at = text.find(name); at != std::string::npos; at = text.find(name, at + value.size())) {
    text.replace(at, std::strlen(name), value);
  }
  return text;
}

}  // namespace

extern "C" {

zelvik_game zelvik_game_for_option(char option) {
  const struct game* g = game_for_option(option);
  return g != nullptr ? g->id : ZELVIK_NO_GAME;
}

char zelvik_game_option(zelvik_game game) {
  const struct game* g = find_game(game);
  return g != nullptr ? g->option : '\0';
}

const char* zelvik_game_name(zelvik_game game) {
  const struct game* g = find_game(game);
  return g != nullptr ? g->name : nullptr;
}

const char* zelvik_game_banner(zelvik_game game) {
  const struct game* g = find_game(game);
  return g != nullptr ? g->banner : nullptr;
}

const char* zelvik_game_template_path(zelvik_game game) {
  const struct game* g = find_game(game);
  return g != nullptr ? g->template_path : nullptr;
}

size_t zelvik_quest_size(zelvik_game game) {
  const struct game* g = find_game(game);
  return g != nullptr ? static_cast<size_t>(quest_size(*g)) : 0;
}

zelvik_status zelvik_read_sets(const zelvik_input* text, zelvik_sets* sets, const zelvik_report* report) {
  if (text == nullptr || sets == nullptr) return ZELVIK_BAD_CALL;
  try {
    auto in = std::make_unique<text_stream>();
    for (set_record& r : sets->slots) init_set(r);
    bool found[kSlots];
    text_begin(*in, *text, report, ZELVIK_SET_FILE);
    const set_stage_status st = read_sets(*in, sets->slots, found);
    for (int slot = 0; slot < kSlots; ++slot) sets->found[slot] = found[slot] ? 1 : 0;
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
    details->written = read_details(*in, details->record);
    return in->error ? ZELVIK_NO_DETAILS_FILE : ZELVIK_OK;
  } catch (const std::bad_alloc&) {
    return ZELVIK_OUT_OF_MEMORY;
  }
}

zelvik_status zelvik_build_records(zelvik_game game, unsigned char* quest, size_t size, const zelvik_sets* sets,
                                   const zelvik_details* details) {
  const struct game* g = find_game(game);
  if (g == nullptr || quest == nullptr || size < static_cast<size_t>(quest_size(*g)) || sets == nullptr ||
      details == nullptr) {
    return ZELVIK_BAD_CALL;
  }
  for (int slot = 0; slot < kSlots; ++slot) {
    if (sets->found[slot]) write_set(g->slots, sets->slots[slot], slot, quest);
  }
  write_details(g->details, details->record, quest);
  return ZELVIK_OK;
}

zelvik_status zelvik_build(zelvik_game game, unsigned char* quest, size_t size, const zelvik_input* sets,
                           const zelvik_input* details, const zelvik_report* report) {
  const struct game* g = find_game(game);
  if (g == nullptr || quest == nullptr || size < static_cast<size_t>(quest_size(*g)) || sets == nullptr ||
      details == nullptr) {
    return ZELVIK_BAD_CALL;
  }
  try {
    auto records = std::make_unique<std::pair<zelvik_sets, zelvik_details>>();
    if (zelvik_status st = zelvik_read_sets(sets, &records->first, report); st != ZELVIK_OK) return st;
    if (zelvik_status st = zelvik_read_details(details, &records->second, report); st != ZELVIK_OK) return st;
    return zelvik_build_records(game, quest, size, &records->first, &records->second);
  } catch (const std::bad_alloc&) {
    return ZELVIK_OUT_OF_MEMORY;
  }
}

zelvik_status zelvik_decode(zelvik_game game, const unsigned char* quest, size_t size, zelvik_sets* sets,
                            zelvik_details* details, const zelvik_report* report) {
  const struct game* g = find_game(game);
  if (g == nullptr || (quest == nullptr && size > 0) || sets == nullptr || details == nullptr) return ZELVIK_BAD_CALL;
  if (size < static_cast<size_t>(quest_size(*g))) return ZELVIK_QUEST_TOO_SHORT;
  try {
    decode_sets(quest, g->slots, *sets);
    decode_details(quest, g->details, *details, report);
    return ZELVIK_OK;
  } catch (const std::bad_alloc&) {
    return ZELVIK_OUT_OF_MEMORY;
  }
}

namespace {

zelvik_status give(const std::string& text, char* out, size_t capacity, size_t* size) {
  *size = text.size();
  if (text.size() > capacity) return ZELVIK_BAD_CALL;
  std::memcpy(out, text.data(), text.size());
  return ZELVIK_OK;
}

}  // namespace

zelvik_status zelvik_write_sets(const zelvik_sets* sets, char* text, size_t capacity, size_t* size,
                                const zelvik_report* report) {
  if (sets == nullptr || text == nullptr || size == nullptr) return ZELVIK_BAD_CALL;
  try {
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
    decode_sets(quest, g->slots, *sets);
    decode_details(quest, g->details, *details, report);
    if (template_bytes == nullptr) return ZELVIK_OK;
    // The template's slots, from its first bytes padded as a build pads them.
    std::string head(static_cast<size_t>(quest_size(*g)), '\0');
    std::memcpy(head.data(), template_bytes, std::min(template_size, head.size()));
    auto template_sets = std::make_unique<zelvik_sets>();
    decode_sets(reinterpret_cast<const unsigned char*>(head.data()), g->slots, *template_sets);
    cut_items_to_template(*sets, template_sets.get());
    return ZELVIK_OK;
  } catch (const std::bad_alloc&) {
    return ZELVIK_OUT_OF_MEMORY;
  }
}

zelvik_status zelvik_write_texts(const zelvik_sets* sets, const zelvik_details* details, char* set_text,
                                 size_t* set_size, char* details_text, size_t* details_size,
                                 const zelvik_report* report) {
  if (sets == nullptr || details == nullptr || set_text == nullptr || set_size == nullptr ||
      details_text == nullptr || details_size == nullptr) {
    return ZELVIK_BAD_CALL;
  }
  try {
    if (zelvik_status st = give(write_set_text(*sets, report), set_text, ZELVIK_SET_TEXT_MAX, set_size);
        st != ZELVIK_OK) {
      return st;
    }
    return give(write_details_text(details->record, report, ZELVIK_QUEST_FILE), details_text,
                ZELVIK_DETAILS_TEXT_MAX, details_size);
  } catch (const std::bad_alloc&) {
    return ZELVIK_OUT_OF_MEMORY;
  }
}

zelvik_status zelvik_dump(zelvik_game game, const unsigned char* quest, size_t size,
                          const unsigned char* template_bytes, size_t template_size, char* set_text,
                          size_t* set_size, char* details_text, size_t* details_size, const zelvik_report* report) {
  if (set_text == nullptr || set_size == nullptr || details_text == nullptr || details_size == nullptr) {
    return ZELVIK_BAD_CALL;
  }
  try {
    auto records = std::make_unique<std::pair<zelvik_sets, zelvik_details>>();
    if (zelvik_status st = zelvik_read_quest(game, quest, size, template_bytes, template_size, &records->first,
                                             &records->second, report);
        st != ZELVIK_OK) {
      return st;
    }
    return zelvik_write_texts(&records->first, &records->second, set_text, set_size, details_text, details_size,
                              report);
  } catch (const std::bad_alloc&) {
    return ZELVIK_OUT_OF_MEMORY;
  }
}

int zelvik_exit_status(zelvik_status status) {
  const status_row* r = row_of(status);
  return (r != nullptr ? r->exit_status : 1) & 0xff;
}

int zelvik_message_stream(zelvik_status status) {
  const status_row* r = row_of(status);
  return r != nullptr ? r->stream : 2;
}

size_t zelvik_format_message(zelvik_status status, zelvik_game game, const char* path, long long size,
                             char* buffer, size_t capacity) {
  const status_row* r = row_of(status);
  const struct game* g = find_game(game);
  std::string text;
  try {
    if (r != nullptr && r->message != nullptr) {
      text = r->message;
    } else if (g != nullptr) {
      text = status == ZELVIK_NO_TEMPLATE ? g->template_message : g->output_message;
    }
    text = filled(text, "{game}", g != nullptr ? g->name : "");
    text = filled(text, "{size}", std::to_string(size));
    text = filled(text, "{needed}", std::to_string(g != nullptr ? quest_size(*g) : 0));
    text = filled(text, "{path}", path != nullptr ? path : "");  // last: a path is shown as it is
  } catch (const std::bad_alloc&) {
    text.clear();
  }
  if (capacity > 0) {
    const size_t n = text.size() < capacity - 1 ? text.size() : capacity - 1;
    std::memcpy(buffer, text.data(), n);
    buffer[n] = '\0';
  }
  return text.size();
}

}  // extern "C"
