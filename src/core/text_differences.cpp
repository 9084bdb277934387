// What the two texts of records give back, against the records: the texts
// read as a build reads them, both pairs of records built over the same
// template, and the values that come out otherwise named as the field
// table names them. The editor holds records a text cannot always give (a
// quest read back), and says which values the texts it saves would lose.
#include <memory>
#include <new>
#include <string>

#include "zelvik.h"

extern "C" zelvik_status zelvik_text_differences(zelvik_game game, const zelvik_sets* sets,
                                                 const zelvik_details* details, const char* set_text, size_t set_size,
                                                 const char* details_text, size_t details_size,
                                                 const unsigned char* template_bytes, size_t template_size,
                                                 zelvik_sets* given_sets, zelvik_details* given_details,
                                                 void (*each)(void*, zelvik_field_id, int, int), void* context,
                                                 long long* count) {
  const size_t head_size = zelvik_quest_size(game);
  if (head_size == 0 || sets == nullptr || details == nullptr || (set_text == nullptr && set_size > 0) ||
      (details_text == nullptr && details_size > 0) || given_sets == nullptr || given_details == nullptr) {
    return ZELVIK_BAD_CALL;
  }
  try {
    const zelvik_input set_in{set_text, set_size, nullptr, nullptr};
    const zelvik_input details_in{details_text, details_size, nullptr, nullptr};
    if (zelvik_status st = zelvik_read_sets(&set_in, given_sets, nullptr); st != ZELVIK_OK) return st;
    if (zelvik_status st = zelvik_read_details(&details_in, given_details, nullptr); st != ZELVIK_OK) return st;
    std::string from_records(head_size, '\0'), from_texts(head_size, '\0');
    auto* const records_head = reinterpret_cast<unsigned char*>(from_records.data());
    auto* const texts_head = reinterpret_cast<unsigned char*>(from_texts.data());
    size_t size = 0;
    if (zelvik_status st = zelvik_build_records(game, template_bytes, template_size, sets, details, records_head,
                                                head_size, &size);
        st != ZELVIK_OK) {
      return st;
    }
    if (zelvik_status st = zelvik_build_records(game, template_bytes, template_size, given_sets, given_details,
                                                texts_head, head_size, &size);
        st != ZELVIK_OK) {
      return st;
    }
    return zelvik_differences(game, records_head, texts_head, head_size, each, context, count);
  } catch (const std::bad_alloc&) {
    return ZELVIK_OUT_OF_MEMORY;
  }
}
