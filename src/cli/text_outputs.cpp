/*
 * Sends two texts to their places in an order that leaves the replacing of files to the end: files
 * are first written through their os_output, then standard output and devices are written, and the
 * commit comes last. A failure in the first two stages returns before the commit, and the
 * temporary files go when the caller's text_output objects are destroyed.
 */
#include "text_outputs.h"

#include "message.h"
#include "platform.h"

namespace {

std::string write_error(const std::string& path, os_status st, const os_error& error) {
  if (st == os_status::exists) return path + " exists; use -f to replace it";
  return "cannot write " + path + ": " + os_error_text(error);
}

// After a failure that could not be wholly undone: which output is new
// (or missing), and where the earlier content of one is.
std::string what_is_where(text_output (&texts)[2]) {
  std::string said;
  for (text_output& f : texts) {
    // Passes over an output that is neither new nor has earlier content set aside, as there is
    // nothing to tell of it.
    if (f.in_place || (!f.out.is_new && f.out.earlier.empty())) continue;
    said += "; " + *f.path + (f.out.is_new ? " is new" : " is missing");
    if (!f.out.earlier.empty()) said += ", its earlier content is in " + shown_beside(f.out.earlier, *f.path);
  }
  return said;
}

}  // namespace

bool text_written_in_place(const std::string& path) { return path == "-" || os_is_character_device(path); }

// Expects in_place to be set already, true for "-" and for devices: the first loop goes by that
// flag alone, so a "-" without it would also be begun as a file.
bool write_texts(os_session& session, text_output (&texts)[2], bool replace, std::string& error, os_error& cause) {
  for (text_output& f : texts) {
    if (f.in_place) continue;
    os_status st = os_output_begin(session, f.out, *f.path);
    if (st == os_status::ok && !os_output_write(f.out, 0, f.text->data(), f.text->size())) {
      st = os_status::write_failed;
    }
    if (st != os_status::ok) {
      error = write_error(*f.path, st, f.out.error);
      cause = f.out.error;
      return false;
    }
  }
  for (text_output& f : texts) {
    if (*f.path == "-" && !os_write_message(1, *f.text)) {
      error = "cannot write to standard output";
      return false;
    }
    if (*f.path != "-" && f.in_place) {
      if (os_error e = os_write_device(*f.path, *f.text); !e.ok()) {
        error = write_error(*f.path, os_status::write_failed, e);
        cause = e;
        return false;
      }
    }
  }
  // Only the files, closed up, so an index here is not one into texts: with the first text in
  // place, placed[0] is the second. The two arrays run in step, which lets failed find both the
  // output and its path.
  os_output* placed[2];
  text_output* placed_text[2];
  size_t count = 0;
  for (text_output& f : texts) {
    if (!f.in_place) {
      placed_text[count] = &f;
      placed[count++] = &f.out;
    }
  }
  if (count == 0) return true;
  size_t failed = 0;
  session.on_waiting = [](const std::string& dir) { say_waiting("zelvik-dump", dir); };
  const os_status st = os_outputs_commit(session, placed, count, replace, &failed);
  for (size_t i = 0; i < count; ++i) say_earlier_files("zelvik-dump", *placed[i], *placed_text[i]->path);
  if (st != os_status::ok) {
    error = write_error(*placed_text[failed]->path, st, placed[failed]->error) + what_is_where(texts);
    cause = placed[failed]->error;
    return false;
  }
  return true;
}
