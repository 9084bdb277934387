// Reading a quest back: the set slots and the quest details decoded from a
// game's layouts into records that build the same bytes again, and the
// read-back's own rules for turning those records into texts: what
// follows a text's terminator is left out, and a byte or a time the
// details file cannot give is replaced by the nearest, each with a warning
// to the report.
#ifndef ZELVIK_QUEST_DUMP_H_
#define ZELVIK_QUEST_DUMP_H_

#include "game.h"
#include "records.h"

// `quest` holds at least quest_size bytes. Every slot is found and holds
// all kMaxObjets items, as the quest file has them; every details field is
// written. The four monster bytes are one field: the first is kept, with a
// warning when the others differ.
void decode_sets(const unsigned char* quest, const slot_layout& layout, zelvik_sets& sets);
void decode_details(const unsigned char* quest, const details_layout& layout, zelvik_details& details,
                    const zelvik_report* report);

// Makes a decoded details record one that the details text writer writes
// without a loss: each text cut at its terminator and at what a details
// file can give, and the time a whole number of minutes.
void prepare_for_dump(quest_record& record, const details_layout& layout, const zelvik_report* report);

#endif  // ZELVIK_QUEST_DUMP_H_
