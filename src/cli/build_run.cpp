#include "build_run.h"

#include <string>

#include "input_file.h"
#include "message.h"
#include "output.h"
#include "platform.h"

namespace {

// The template, open for reading; closed when the build ends.
struct template_file {
  int fd = -1;
  ~template_file() { os_close(fd); }
};

// The new quest file while it is built; removed unless it is put in place.
struct output_file {
  os_output out;
  ~output_file() { os_output_abandon(out); }
};

outcome status_of(os_status st) {
  switch (st) {
    case os_status::ok:
      return outcome::done;
    case os_status::cannot_create:
    case os_status::exists:
      return outcome::cannot_create;
    case os_status::read_failed:
      return outcome::no_template;
    case os_status::write_failed:
      break;
  }
  return outcome::cannot_write;
}

// True when the output path names one of the build's inputs, however it is
// spelt: replacing it would destroy that input. (An input that names no
// file is said as missing, in its turn.)
bool output_is_an_input(const char* output_path, const char* set_path, const char* details_path,
                         const char* template_path) {
  const os_place output = os_place_of(output_path);
  for (const char* input : {set_path, details_path, template_path}) {
    const os_place place = os_place_of(input);
    if (place.id.valid && os_same_place(output, place)) return true;
  }
  return false;
}

}  // namespace

build_outcome run_build(os_session& session, zelvik_game game, const char* output_path, const char* set_path,
                        const char* details_path) {
  auto fail = [](outcome o, const os_error& cause = {}) { return build_outcome{o, cause}; };

  const char* template_path = game_template_path(game);
  template_file tpl;
  if (os_error e = os_open_input(template_path, true, &tpl.fd); !e.ok()) return fail(outcome::no_template, e);
  if (output_is_an_input(output_path, set_path, details_path, template_path)) return fail(outcome::cannot_create);
  output_file out;
  if (os_status st = os_output_begin(session, out.out, output_path); st != os_status::ok) {
    return fail(status_of(st), out.out.error);
  }
  // The core builds the quest's head over the template's first bytes; the
  // rest of the template follows it.
  std::string head(zelvik_quest_size(game), '\0');
  size_t head_read = 0;
  if (os_error e = read_up_to(tpl.fd, head.data(), head.size(), &head_read); !e.ok()) {
    return fail(outcome::no_template, e);
  }
  const bool template_ended = head_read < head.size();

  input_file set_in, details_in;
  if (os_error e = input_open(set_in, set_path); !e.ok()) return fail(outcome::no_set_file, e);
  if (os_error e = input_open(details_in, details_path); !e.ok()) return fail(outcome::no_details_file, e);

  const run_printer printer(shown_name(set_path).c_str(), shown_name(details_path).c_str(), nullptr);
  if (printer.printer == nullptr) return fail(outcome::out_of_memory);
  const zelvik_report report = zelvik_printer_report(printer.printer);
  unsigned char* const head_bytes = reinterpret_cast<unsigned char*>(head.data());
  size_t head_size = 0;
  const zelvik_status built = zelvik_build(game, head_bytes, head_read, &set_in.input, &details_in.input, head_bytes,
                                           head.size(), &head_size, &report);
  zelvik_print_end(printer.printer);
  // (A read that failed part way is the core's status, its cause the file's.)
  if (built != ZELVIK_OK) return fail(outcome_of(built), !set_in.error.ok() ? set_in.error : details_in.error);

  // Where the file system copies by reference, the quest file is the
  // template's clone with its head written over. Elsewhere it is written
  // strictly forward, the patched head and then the rest of the template,
  // which keeps the bytes right where a write behind an earlier one lands
  // in the wrong place (FUSE's FAT driver).
  const bool cloned = !template_ended && os_output_clone(out.out, tpl.fd);
  if (!os_output_write(out.out, 0, head.data(), head_size)) return fail(outcome::cannot_write, out.out.error);
  if (!template_ended && !cloned) {
    int64_t end;
    if (os_status st = os_output_copy(out.out, tpl.fd, static_cast<int64_t>(head_size), &end); st != os_status::ok) {
      return fail(status_of(st), out.out.error);
    }
  }
  os_output* const outs[] = {&out.out};
  size_t failed;
  session.on_waiting = [](const std::string& dir) { say_waiting("zelvik", dir); };
  const os_status st = os_outputs_commit(session, outs, 1, true, &failed);
  say_earlier_files("zelvik", out.out, output_path);
  // A refusal of the transaction's own is said; the system's are the
  // status message's.
  if (st != os_status::ok && out.out.error.domain == error_domain::own) {
    say_error("zelvik: cannot write %s: %s\n", shown_name(output_path).c_str(), os_error_text(out.out.error).c_str());
  }
  if (st != os_status::ok) return fail(status_of(st), out.out.error);
  return {};
}
