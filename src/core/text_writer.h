// The text writers: records written out as a set file and a details file
// in the layout the readers take, so that reading the text gives the same
// records back wherever the formats can hold them. Where they cannot (a
// line end inside a one-line text, a Ctrl-Z, a time that is no whole number
// of minutes), the nearest text is written and a warning to the report
// names the line.
#ifndef ZELVIK_TEXT_WRITER_H_
#define ZELVIK_TEXT_WRITER_H_

#include <string>

#include "records.h"

// The set file of `sets`: the count reaches the last slot found; a slot
// before it that was not found is a line that is no block header, which a
// build reports as "No Set N" and skips.
std::string write_set_text(const zelvik_sets& sets, const zelvik_report* report);

// The details file of `record`: every keyword, each followed by its value;
// the description last, since it runs to the end of the file.
std::string write_details_text(const quest_record& record, const zelvik_report* report);

#endif  // ZELVIK_TEXT_WRITER_H_
