// Fuzzes the details stage and both games' details writers: any bytes as
// the details file. Every text field must end in a 0 byte within its
// width, and the writers must reach no further than their last offset.
#include "fuzz_target.h"

namespace {

void require_terminated(const char* field, size_t size) {
  for (size_t i = 0; i < size; ++i) {
    if (field[i] == '\0') return;
  }
  std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const struct {
    details_writer write;
    int64_t end;  // one past the last byte the writer reaches
  } games[] = {{write_details, 2125}, {write_details_mhfu, 3101}};
  for (const auto& g : games) {
    text_stream in;
    memory_input(in, data, size);
    quest_record r;
    init_quest(r);
    int description_length = read_details(in, r) ? static_cast<int>(kDescriptionSize) : 0;
    require_terminated(r.title, sizeof r.title);
    require_terminated(r.win, sizeof r.win);
    require_terminated(r.fail, sizeof r.fail);
    require_terminated(r.pmonstre, sizeof r.pmonstre);
    require_terminated(r.client, sizeof r.client);
    require_terminated(r.description, sizeof r.description);
    quest_file out;
    memory_quest(out);
    g.write(r, out, description_length);
    if (quest_flush(out) != quest_status::ok) std::abort();
    if (file_size(out.out.fd) != g.end || out.write_errno != 0) std::abort();
  }
  return 0;
}
