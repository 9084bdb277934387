// Reading a quest file back: the set slots and the quest details decoded
// from a game's offsets into records, and those records written out as a
// set file and a details file that a build reads back into the same bytes.
// Where a stored value has no such text, the nearest one is written and a
// warning says so.
#ifndef ZELVIK_QUEST_DUMP_H_
#define ZELVIK_QUEST_DUMP_H_

#include <string>
#include <vector>

#include "set.h"

// How many bytes of a quest file the dump reads: one past the highest
// byte of any slot or detail.
int64_t quest_dump_size(const slot_layout& slots, const details_layout& details);

// `bytes` holds at least quest_dump_size bytes. Every slot holds all
// kMaxObjets items, as the quest file has them.
void decode_sets(const std::string& bytes, const slot_layout& layout, set_record (&sets)[kSlots]);
quest_record decode_details(const std::string& bytes, const details_layout& layout,
                            std::vector<std::string>& warnings);

// The two text files.
std::string format_sets(const set_record (&sets)[kSlots]);
std::string format_details(const quest_record& record);

#endif  // ZELVIK_QUEST_DUMP_H_
