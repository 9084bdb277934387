/*
 * Copies each details-file field of a record to every offset its layout lists, texts at stored
 * width, numbers as low bytes, leaving other quest bytes unchanged.
 */
#include "details_writer.h"

#include <cstring>

#include "little_endian.h"

void write_details(const quest_layout& layout, const quest_record& r, unsigned char* quest) {
  for (const field_layout& f : layout.fields) {
    if (f.source != ZELVIK_DETAILS_FILE) continue;
    for (int place = 0; place < f.places; ++place) {
      unsigned char* const at = quest + f.at[place];
      if (is_text(f)) {
        std::memcpy(at, text_of(r, f), f.stored_bytes);
      } else {
        put_le(at, number_of(r, f), f.first_value_bytes);
      }
    }
  }
}
