// Fuzzes the set stage with both games' slot writers: any bytes as the set
// file. The stage must end, store no more items than a slot holds and
// write nothing past the last slot's item block.
#include "fuzz_target.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  quiet_stdout();
  const struct {
    slot_writer write;
    int64_t end;  // one past the last byte slot 4's items can reach
  } games[] = {{write_set, 1620 + 80}, {write_set_mhfu, 2306 + 80}};
  for (const auto& g : games) {
    text_stream in;
    memory_input(in, data, size);
    quest_file out;
    memory_quest(out);
    set_record sets[kSlots];
    for (set_record& s : sets) init_set(s);
    read_sets(in, out, sets, g.write);
    for (const set_record& s : sets) {
      if (s.nb_objets < 0 || s.nb_objets > kMaxObjets) std::abort();
    }
    if (quest_flush(out) != quest_status::ok) std::abort();
    if (file_size(out.out.fd) > g.end || out.write_errno != 0) std::abort();
  }
  return 0;
}
