// The set file reader: the set count, then one block per set, each a fixed
// sequence of labelled groups of numbers, read into the five set records.
#ifndef ZELVIK_SET_READER_H_
#define ZELVIK_SET_READER_H_

#include <span>

#include "layout.h"
#include "text_stream.h"

enum class set_stage_status { ok, too_many_sets };

// Reads the set count and every set block it announces into `sets`, slot
// by slot; `found_slots[slot]` tells which slots had a block (the others keep the
// template's bytes). A count above kSlots reads no block.
// The blocks give the set fields of `fields`, in their order.
set_stage_status read_sets(text_stream& in, set_record (&sets)[kSlots], bool (&found_slots)[kSlots],
                           std::span<const field_layout> fields = kRecordFields);

#endif  // ZELVIK_SET_READER_H_
