// The set block writers: a set_record encoded into one of the five slots of
// a quest's bytes, at the game's slot layout, every value little-endian and
// cut to its low bytes (the weapon's first value to one byte, every other
// to 16 bits).
#ifndef ZELVIK_SET_WRITER_H_
#define ZELVIK_SET_WRITER_H_

#include "game.h"
#include "records.h"

// Writes the weapon, the five armour pieces and the first nb_objets item
// pairs (never more than kMaxObjets) of `record` into slot `slot` (0 to 4;
// any other slot writes nothing). `quest` holds at least quest_size bytes;
// item bytes after the last pair keep what they held.
void write_set(const quest_layout& layout, const set_record& record, int slot, unsigned char* quest);

#endif  // ZELVIK_SET_WRITER_H_
