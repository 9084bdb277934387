// The details writer: a quest_record's fields at the game's details
// layout, numbers little-endian and cut to their low bytes, texts copied at
// their full width (the win text at the width the layout gives it),
// terminator and trailing bytes included.
#ifndef ZELVIK_DETAILS_WRITER_H_
#define ZELVIK_DETAILS_WRITER_H_

#include "game.h"
#include "records.h"

// `quest` holds at least quest_size bytes.
void write_details(const quest_layout& layout, const quest_record& record, unsigned char* quest);

#endif  // ZELVIK_DETAILS_WRITER_H_
