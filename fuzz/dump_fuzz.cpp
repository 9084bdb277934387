// Fuzzes the dump against the readers and writers: any bytes as a quest
// file (zero-padded to the game's size), dumped to a set file and a
// details file, read back and written over the same bytes. The sets must
// always come back unchanged, and the details too when the dump warned
// about nothing.
#include <string>
#include <vector>

#include "fuzz_target.h"
#include "quest_dump.h"

namespace {

std::string read_back(int fd, size_t size) {
  std::string bytes(size, '\0');
  if (pread(fd, bytes.data(), size, 0) != static_cast<ssize_t>(size)) std::abort();
  return bytes;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  quiet_stdout();
  const struct {
    const slot_layout& slots;
    const details_layout& details;
    slot_writer write_slot;
    details_writer write_quest;
  } games[] = {{kSlotsMhp3rd, kDetailsMhp3rd, write_set, write_details},
               {kSlotsMhfu, kDetailsMhfu, write_set_mhfu, write_details_mhfu}};
  for (const auto& g : games) {
    std::string quest(reinterpret_cast<const char*>(data), size);
    const size_t needed = static_cast<size_t>(quest_dump_size(g.slots, g.details));
    if (quest.size() < needed) quest.resize(needed, '\0');

    set_record sets[kSlots];
    decode_sets(quest, g.slots, sets);
    std::vector<std::string> warnings;
    const quest_record decoded = decode_details(quest, g.details, warnings);
    const std::string set_text = format_sets(sets);
    const std::string details_text = format_details(decoded);

    quest_file out;
    memory_quest(out);
    const int template_fd = memory_file(reinterpret_cast<const uint8_t*>(quest.data()), quest.size());
    if (quest_copy_template(out, template_fd) != quest_status::ok) std::abort();
    text_stream set_in, details_in;
    memory_input(set_in, reinterpret_cast<const uint8_t*>(set_text.data()), set_text.size());
    memory_input(details_in, reinterpret_cast<const uint8_t*>(details_text.data()), details_text.size());
    set_record read[kSlots];
    for (set_record& s : read) init_set(s);
    read_sets(set_in, out, read, g.write_slot);
    if (quest_flush(out) != quest_status::ok) std::abort();
    if (read_back(out.out.fd, quest.size()) != quest) std::abort();
    quest_record record;
    init_quest(record);
    const int length = read_details(details_in, record) ? static_cast<int>(kDescriptionSize) : 0;
    g.write_quest(record, out, length);
    if (quest_flush(out) != quest_status::ok) std::abort();
    close(template_fd);
    if (warnings.empty() && read_back(out.out.fd, quest.size()) != quest) std::abort();
  }
  return 0;
}
