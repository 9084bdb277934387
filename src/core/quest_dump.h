// Reading a quest back: the set slots and the quest details decoded from a
// game's layouts into records that build the same bytes again, and the
// item pairs of a slot that the texts of a reading leave to the template
// the player builds with.
#ifndef ZELVIK_QUEST_DUMP_H_
#define ZELVIK_QUEST_DUMP_H_

#include "game.h"
#include "records.h"

// `quest` holds at least quest_size bytes. Every slot is found and holds
// all kMaxObjets items, as the quest file has them; every details field is
// written. The four monster bytes are one field: the first is kept, with a
// warning when the others differ.
void decode_sets(const unsigned char* quest, const quest_layout& layout, zelvik_sets& sets);
void decode_details(const unsigned char* quest, const quest_layout& layout, zelvik_details& details,
                    const zelvik_report* report);

// Leaves out of each found slot of decoded sets the last item pairs that
// are zero both in the slot and in `template_sets` (decoded from the
// template), so that the zero pairs that cover the template's items stay.
// With no template every pair stays: the texts then build the same items
// onto any template.
void cut_items_to_template(zelvik_sets& sets, const zelvik_sets* template_sets);

#endif  // ZELVIK_QUEST_DUMP_H_
