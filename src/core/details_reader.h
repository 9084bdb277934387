// The details reader: the quest details file, keyword lines each followed
// by the value its reader takes, read into a quest_record.
#ifndef ZELVIK_DETAILS_READER_H_
#define ZELVIK_DETAILS_READER_H_

#include "records.h"
#include "text_stream.h"

// Reads the details file to its end into `record`. The description, which
// runs to the end of the file, is stored without its CR bytes.
void read_details(text_stream& in, quest_record& record);

#endif  // ZELVIK_DETAILS_READER_H_
