// Reading a quest back: the set slots and the quest details decoded from a
// game's layouts into records, and those records written out as a set file
// and a details file that a build reads back into the same bytes. Where a
// stored value has no such text, the nearest one is written and a warning
// to the report says so.
#ifndef ZELVIK_QUEST_DUMP_H_
#define ZELVIK_QUEST_DUMP_H_

#include <string>

#include "game.h"
#include "records.h"

// `quest` holds at least quest_size bytes. Every slot holds all kMaxObjets
// items, as the quest file has them.
void decode_sets(const unsigned char* quest, const slot_layout& layout, set_record (&sets)[kSlots]);
quest_record decode_details(const unsigned char* quest, const details_layout& layout, const zelvik_report* report);

// The two text files.
std::string format_sets(const set_record (&sets)[kSlots]);
std::string format_details(const quest_record& record);

#endif  // ZELVIK_QUEST_DUMP_H_
