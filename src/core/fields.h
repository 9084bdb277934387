// The editor's calls over a table of fields: the field table the editor
// shows, where a game's quest keeps each value, and a value typed into a
// form read as its text would give it. The C interface (zelvik.h) calls
// these with the games' own tables; a test may give them other tables.
#ifndef ZELVIK_FIELDS_H_
#define ZELVIK_FIELDS_H_

#include <span>

#include "layout.h"

// Field `f` as the editor's table gives it, with its limits and its bytes
// in each game's layout (`games`, by zelvik_game).
zelvik_field field_info(const quest_layout* const (&games)[ZELVIK_GAMES], const field_layout& f);

// zelvik_set_value and zelvik_get_value over the fields `fields`.
zelvik_status set_value(std::span<const field_layout> fields, zelvik_sets* sets, zelvik_details* details,
                        zelvik_field_id id, int slot, int position, const char* typed, size_t size,
                        zelvik_value* value);
zelvik_status get_value(std::span<const field_layout> fields, const zelvik_sets* sets, const zelvik_details* details,
                        zelvik_field_id id, int slot, int position, char* text, size_t capacity, size_t* size,
                        zelvik_value* value);

#endif  // ZELVIK_FIELDS_H_
