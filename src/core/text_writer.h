// The text writers: records written out as a set file and a details file
// in the layout the readers take, so that reading the text gives the same
// records back wherever the formats can hold them, every byte of a text
// after its terminator included. Where they cannot (a text longer than its
// keyword can give, a line end inside a one-line text, a CR in the
// description, a Ctrl-Z, a time that is no whole number of minutes), the
// nearest text is written and a warning to the report says so: naming the
// text's line, or, for the texts of a quest read back, the quest.
#ifndef ZELVIK_TEXT_WRITER_H_
#define ZELVIK_TEXT_WRITER_H_

#include <span>
#include <string>

#include "layout.h"

// The set file of `sets`: the count reaches the last slot found; a slot
// before it that was not found is a line that is no block header, which a
// build reports as "No Set N" and skips.
// `fields` are those the text gives, in their order.
std::string write_set_text(const zelvik_sets& sets, const zelvik_report* report,
                           std::span<const field_layout> fields = kRecordFields);

// The details file of `record`: every keyword, each followed by its value;
// the description last, since it runs to the end of the file. The warnings
// come from `source`: the details file, with the line of the value, or the
// quest file, with no line; for a quest, a time whose minutes are more
// than its 24 bits hold is warned about too.
std::string write_details_text(const quest_record& record, const zelvik_report* report,
                               zelvik_source source = ZELVIK_DETAILS_FILE,
                               std::span<const field_layout> fields = kRecordFields);

#endif  // ZELVIK_TEXT_WRITER_H_
