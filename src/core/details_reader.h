// The details reader: the quest details file, keyword lines each followed
// by the value its reader takes, read into a quest_record.
#ifndef ZELVIK_DETAILS_READER_H_
#define ZELVIK_DETAILS_READER_H_

#include "layout.h"
#include "text_stream.h"

// Reads the details file to its end into `record`. The description, which
// runs to the end of the file, is stored without its CR bytes. Returns the
// fields given a value, as bits 1 << zelvik_field_id.
unsigned read_details(text_stream& in, quest_record& record);

// Reads the value of details field `field` from where `in` stands, as the
// lines after its keyword line, by the field's rule; true when it stored
// one.
bool read_value(text_stream& in, const field_layout& field, quest_record& record);

#endif  // ZELVIK_DETAILS_READER_H_
