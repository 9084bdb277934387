/*
 * Runs a dump as a line of steps, each able to end it: path clashes first, then the read of the
 * quest, then existing outputs, then the core's conversion in memory, and the writing last.
 * Neither text has been written before write_texts is called, so the earlier returns have nothing
 * to undo. A failure comes back either as a message, through refused, or as a core status with an
 * empty message.
 */
#include "dump_run.h"

#include <vector>

#include "input_file.h"
#include "message.h"
#include "platform.h"
#include "text_outputs.h"

namespace {

// Reads the first `size` bytes of `path`, or all it has when it is shorter.
os_error read_prefix(const std::string& path, size_t size, std::string& bytes) {
  int fd = -1;
  os_error e = os_open_input(path, false, &fd);
  size_t got = 0;
  bytes.assign(size, '\0');
  if (e.ok()) e = read_up_to(fd, bytes.data(), bytes.size(), &got);
  os_close(fd);
  // Drops the zero padding, so the size is what was really read and run_dump can compare it with
  // the size needed: a 9-byte file leaves 9.
  bytes.resize(got);
  return e;
}

// The status stays ZELVIK_OK here, so a caller has to look at the message before the status.
dump_result refused(const std::string& message, const os_error& cause = {}) { return {message, ZELVIK_OK, 0, cause}; }

}  // namespace

dump_result run_dump(os_session& session, zelvik_game game, bool force, const std::string& quest_path,
                     const std::string& set_path, const std::string& details_path) {
  // force plays no part here: the quest file is refused as an output with -f too.
  for (const std::string* p : {&set_path, &details_path}) {
    if (*p != "-" && os_same_place(*p, quest_path)) return refused(*p + " is the quest file being read");
  }
  // (Two outputs onto one device are written there in turn.)
  const bool both_in_place = text_written_in_place(set_path) && text_written_in_place(details_path);
  if (set_path != "-" && !both_in_place && os_same_place(set_path, details_path)) {
    return refused(set_path + " and " + details_path + " are the same file");
  }
  std::string bytes;
  const size_t needed = zelvik_quest_size(game);
  if (os_error e = read_prefix(quest_path, needed, bytes); !e.ok()) {
    return refused("cannot read " + quest_path + ": " + os_error_text(e), e);
  }
  if (bytes.size() < needed) return {"", ZELVIK_QUEST_TOO_SHORT, static_cast<long long>(bytes.size()), {}};
  if (!force) {
    for (const std::string* p : {&set_path, &details_path}) {
      if (!text_written_in_place(*p) && os_exists(*p)) return refused(*p + " exists; use -f to replace it");
    }
  }

  const run_printer printer(nullptr, nullptr, shown_name(quest_path).c_str());
  if (printer.printer == nullptr) return {"", ZELVIK_OUT_OF_MEMORY, 0, {}};
  const zelvik_report report = zelvik_printer_report(printer.printer);
  std::string set_text(ZELVIK_SET_TEXT_MAX, '\0'), details_text(ZELVIK_DETAILS_TEXT_MAX, '\0');
  size_t set_size = 0, details_size = 0;
  // No template: the texts keep every item pair, for whichever template
  // zelvik builds with.
  const zelvik_status st = zelvik_dump(game, reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size(),
                                       nullptr, 0, set_text.data(), set_text.size(), &set_size, details_text.data(),
                                       details_text.size(), &details_size, &report);
  // Ended before the status is looked at, so that a failed dump passes through here as well.
  zelvik_print_end(printer.printer);
  if (st != ZELVIK_OK) return {"", st, 0, {}};
  set_text.resize(set_size);
  details_text.resize(details_size);

  // The entries point at the paths and texts above, which must live until write_texts returns.
  text_output texts[2] = {{&set_path, &set_text, text_written_in_place(set_path), {}},
                          {&details_path, &details_text, text_written_in_place(details_path), {}}};
  std::string error;
  os_error cause;
  if (!write_texts(session, texts, force, error, cause)) return refused(error, cause);
  return {};
}
