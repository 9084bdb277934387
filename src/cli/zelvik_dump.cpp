// zelvik-dump: reads a quest file back into a set file and a details file
// that zelvik builds the same quest file from, onto the same template.
#include <cerrno>
#include <cstring>
#include <string>
#include <vector>

#include "input_file.h"
#include "message.h"
#include "output.h"
#include "platform.h"
#include "zelvik.h"

#ifndef ZELVIK_VERSION
#define ZELVIK_VERSION "unknown"
#endif

namespace {

constexpr char kUsage[] =
    "Usage: zelvik-dump -3|-U [-f] QUEST_FILE SET_FILE DETAILS_FILE\n"
    "       zelvik-dump -h|--help\n"
    "       zelvik-dump --version\n"
    "\n"
    "Reads an MHP3rd (-3) or MHFU (-U) quest file and writes its five sets\n"
    "as a SET_FILE and its details as a DETAILS_FILE, in the formats zelvik\n"
    "reads. A path of - writes that file to standard output. An existing\n"
    "file is only replaced with -f. Each option is an argument of its own\n"
    "(-3 -f, not -3f); every argument after -- is a path, even one that\n"
    "begins with -.\n"
    "\n"
    "  -3         the quest file is an MHP3rd quest\n"
    "  -U         the quest file is an MHFU quest\n"
    "  -f         replace SET_FILE and DETAILS_FILE if they exist\n"
    "  --         end of the options\n"
    "  -h, --help show this help\n"
    "  --version  show the version\n";

// The message names the files in it as shown_name shows them.
int fail(const std::string& message) {
  say_error("zelvik-dump: %s\n", shown_name(message).c_str());
  return 1;
}

// Reads the first `size` bytes of `path`, or all it has when it is shorter;
// false with a message when the file cannot be read.
bool read_prefix(const std::string& path, size_t size, std::string& bytes, std::string& error) {
  int fd = os_open_input(path, false);
  if (fd < 0) {
    error = "cannot read " + path + ": " + os_error_text(os_last_input_error());
    return false;
  }
  bytes.assign(size, '\0');
  const int64_t got = read_up_to(fd, bytes.data(), bytes.size());
  if (got < 0) error = "cannot read " + path + ": " + os_error_text(os_last_input_error());
  os_close(fd);
  if (got < 0) return false;
  bytes.resize(static_cast<size_t>(got));
  return true;
}

// True when two paths name one file, or would once created: the same
// file, or the same name (as the file system resolves names) in the same
// directory.
bool same_place(const std::string& a, const std::string& b) {
  const file_id ia = os_file_id(a), ib = os_file_id(b);
  if (ia.valid || ib.valid) return same_file(ia, ib);
  return os_same_name(os_base_name(a), os_base_name(b)) &&
         same_file(os_file_id(os_directory_of(a)), os_file_id(os_directory_of(b)));
}

// Whether an output is written where it stands rather than replaced:
// standard output for "-", and a character device (/dev/null, a
// terminal, NUL on Windows), as a shell's redirection writes it.
bool written_in_place(const std::string& path) { return path == "-" || os_is_character_device(path); }

// The two texts of a dump and where they go: a file, or in place.
struct text_file {
  const std::string* path;
  const std::string* text;
  bool in_place;
  os_output out;
  ~text_file() { os_output_abandon(out); }
};

std::string write_error(const std::string& path, os_status st, const os_error& error) {
  if (st == os_status::exists) return path + " exists; use -f to replace it";
  return "cannot write " + path + ": " + os_error_text(error);
}

// After a failure that could not be wholly undone: which output is new
// (or missing), and where the earlier content of one is.
std::string what_is_where(text_file (&files)[2]) {
  std::string said;
  for (text_file& f : files) {
    if (f.in_place || (!f.out.is_new && f.out.earlier.empty())) continue;
    said += "; " + *f.path + (f.out.is_new ? " is new" : " is missing");
    if (!f.out.earlier.empty()) said += ", its earlier content is in " + shown_beside(f.out.earlier, *f.path);
  }
  return said;
}

// Writes both texts, all or nothing: both files are written and flushed
// first, then put in place, each keeping what it replaced until both
// stand; if the second cannot be put in place the first goes back to
// what it was. Standard output and devices are written before either is
// put in place.
bool write_texts(text_file (&files)[2], bool replace, std::string& error) {
  for (text_file& f : files) {
    if (f.in_place) continue;
    os_status st = os_output_begin(f.out, *f.path);
    if (st == os_status::ok && !os_output_write(f.out, 0, f.text->data(), f.text->size())) {
      st = os_status::write_failed;
    }
    if (st != os_status::ok) {
      error = write_error(*f.path, st, f.out.error);
      return false;
    }
  }
  for (text_file& f : files) {
    if (*f.path == "-" && !os_write_message(1, *f.text)) {
      error = "cannot write to standard output";
      return false;
    }
    if (*f.path != "-" && f.in_place) {
      if (os_error e = os_write_device(*f.path, *f.text); !e.ok()) {
        error = write_error(*f.path, os_status::write_failed, e);
        return false;
      }
    }
  }
  os_output* placed[2];
  text_file* placed_file[2];
  size_t count = 0;
  for (text_file& f : files) {
    if (!f.in_place) {
      placed_file[count] = &f;
      placed[count++] = &f.out;
    }
  }
  if (count == 0) return true;
  size_t failed = 0;
  os_on_waiting([](const std::string& dir) { say_waiting("zelvik-dump", dir); });
  const os_status st = os_outputs_commit(placed, count, replace, &failed);
  for (size_t i = 0; i < count; ++i) say_earlier_files("zelvik-dump", *placed[i], *placed_file[i]->path);
  if (st != os_status::ok) {
    error = write_error(*placed_file[failed]->path, st, placed[failed]->error) + what_is_where(files);
    return false;
  }
  return true;
}

int dump(const std::vector<std::string>& args) {
  zelvik_game game = ZELVIK_NO_GAME;
  bool force = false;
  std::vector<std::string> paths;
  bool options_ended = false;  // by --: what follows is paths, whatever they begin with
  for (size_t i = 1; i < args.size(); ++i) {
    const std::string& arg = args[i];
    if (options_ended) {
      paths.push_back(arg);
    } else if (arg == "--") {
      options_ended = true;
    } else if (arg.size() == 2 && arg[0] == '-' && zelvik_game_for_option(arg[1]) != ZELVIK_NO_GAME) {
      game = zelvik_game_for_option(arg[1]);
    } else if (arg == "-f") {
      force = true;
    } else if (arg == "-h" || arg == "--help") {
      say("%s", kUsage);
      return 0;
    } else if (arg == "--version") {
      say("zelvik-dump %s\n", ZELVIK_VERSION);
      return 0;
    } else if (arg.size() > 1 && arg[0] == '-') {
      say_error("%s", kUsage);
      return 2;
    } else {
      paths.push_back(arg);
    }
  }
  if (game == ZELVIK_NO_GAME || paths.size() != 3) {
    say_error("%s", kUsage);
    return 2;
  }
  const std::string& quest_path = paths[0];
  const std::string& set_path = paths[1];
  const std::string& details_path = paths[2];

  for (const std::string* p : {&set_path, &details_path}) {
    if (*p != "-" && same_place(*p, quest_path)) return fail(*p + " is the quest file being read");
  }
  // (Two outputs onto one device are written there in turn.)
  const bool both_in_place = written_in_place(set_path) && written_in_place(details_path);
  if (set_path != "-" && !both_in_place && same_place(set_path, details_path)) {
    return fail(set_path + " and " + details_path + " are the same file");
  }
  std::string bytes, error;
  const size_t needed = zelvik_quest_size(game);
  if (!read_prefix(quest_path, needed, bytes, error)) return fail(error);
  if (bytes.size() < needed) {
    return say_status(ZELVIK_QUEST_TOO_SHORT, game, quest_path.c_str(), static_cast<long long>(bytes.size()));
  }
  if (!force) {
    for (const std::string* p : {&set_path, &details_path}) {
      if (!written_in_place(*p) && os_exists(*p)) return fail(*p + " exists; use -f to replace it");
    }
  }

  const run_printer printer(nullptr, nullptr, shown_name(quest_path).c_str());
  if (printer.printer == nullptr) return say_status(ZELVIK_OUT_OF_MEMORY, game, quest_path.c_str());
  const zelvik_report report = zelvik_printer_report(printer.printer);
  std::string set_text(ZELVIK_SET_TEXT_MAX, '\0'), details_text(ZELVIK_DETAILS_TEXT_MAX, '\0');
  size_t set_size = 0, details_size = 0;
  // No template: the texts keep every item pair, for whichever template
  // zelvik builds with.
  const zelvik_status st = zelvik_dump(game, reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size(),
                                       nullptr, 0, set_text.data(), set_text.size(), &set_size, details_text.data(),
                                       details_text.size(), &details_size, &report);
  zelvik_print_end(printer.printer);
  if (st != ZELVIK_OK) return say_status(st, game, quest_path.c_str());
  set_text.resize(set_size);
  details_text.resize(details_size);

  text_file files[2] = {{&set_path, &set_text, written_in_place(set_path), {}},
                        {&details_path, &details_text, written_in_place(details_path), {}}};
  if (!write_texts(files, force, error)) return fail(error);
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  return dump(os_start(argc, argv, "zelvik-dump: out of memory\n", 1));
}
