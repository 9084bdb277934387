// zelvik-dump: reads a quest file back into a set file and a details file
// that zelvik builds the same quest file from, onto the same template.
#include <cerrno>
#include <cstring>
#include <string>
#include <vector>

#include "message.h"
#include "platform.h"
#include "quest_dump.h"
#include "quest_file.h"

#ifndef ZELVIK_VERSION
#define ZELVIK_VERSION "unknown"
#endif

namespace {

constexpr char kUsage[] =
    "Usage: zelvik-dump -3|-U [-f] QUEST_FILE SET_FILE DETAILS_FILE\n"
    "       zelvik-dump --version\n"
    "\n"
    "Reads an MHP3rd (-3) or MHFU (-U) quest file and writes its five sets\n"
    "as a SET_FILE and its details as a DETAILS_FILE, in the formats zelvik\n"
    "reads. A path of - writes that file to standard output. An existing\n"
    "file is only replaced with -f.\n"
    "\n"
    "  -3         the quest file is an MHP3rd quest\n"
    "  -U         the quest file is an MHFU quest\n"
    "  -f         replace SET_FILE and DETAILS_FILE if they exist\n"
    "  -h         show this help\n"
    "  --version  show the version\n";

int fail(const std::string& message) {
  // The message goes in as an argument, never as the format, because paths in it may contain
  // percent signs. The returned 1 is the exit status for failures; wrong usage gives 2.
  say_error("zelvik-dump: %s\n", message.c_str());
  return 1;
}

// Reads the first `size` bytes of `path`; false with a message when the
// file cannot be read or is shorter.
bool read_prefix(const std::string& path, int64_t size, const char* game, std::string& bytes, std::string& error) {
  int fd = os_open_input(path, false);
  if (fd < 0) {
    error = "cannot read " + path + ": " + std::strerror(errno);
    return false;
  }
  bytes.assign(static_cast<size_t>(size), '\0');
  size_t got = 0;
  while (got < bytes.size()) {
    // A read may give fewer bytes than asked for, so each one continues at `got` until the prefix
    // is full. Anything in the file beyond `size` is left unread.
    int64_t n = os_read(fd, bytes.data() + got, bytes.size() - got);
    if (n < 0) {
      // The text is made before os_close, which could change errno.
      error = "cannot read " + path + ": " + std::strerror(errno);
      os_close(fd);
      return false;
    }
    if (n == 0) break;
    got += static_cast<size_t>(n);
  }
  os_close(fd);
  if (got < bytes.size()) {
    error = path + " is too short for an " + game + " quest file: " + std::to_string(got) +
            " bytes, at least " + std::to_string(size) + " needed";
    return false;
  }
  return true;
}

// True when two paths name one file, or would once created: the same
// file, or the same name in the same directory.
bool same_place(const std::string& a, const std::string& b) {
  const file_id ia = os_file_id(a), ib = os_file_id(b);
  // Once either path exists, file identity decides, which also sees through different spellings.
  // Names are compared only when neither exists: for a/x and ./a/x the base names match and both
  // directories are the same one.
  if (ia.valid || ib.valid) return same_file(ia, ib);
  return os_same_name(os_base_name(a), os_base_name(b)) &&
         same_file(os_file_id(os_directory_of(a)), os_file_id(os_directory_of(b)));
}

// Writes `text` to `path` whole or not at all, or to standard output.
bool write_text(const std::string& path, const std::string& text, bool replace, std::string& error) {
  if (path == "-") {
    if (os_write_message(1, text)) return true;
    error = "cannot write to standard output";
    return false;
  }
  quest_file out;
  quest_status st = quest_create(out, path.c_str());
  if (st == quest_status::ok) {
    quest_write(out, text.data(), text.size());
    // The status of the commit decides the outcome. It can still be `exists` after dump's own
    // check, when a file appeared in the meantime.
    st = quest_commit(out, replace);
  }
  if (st == quest_status::exists) {
    error = path + " exists; use -f to replace it";
    return false;
  }
  if (st != quest_status::ok) {
    error = "cannot write " + path;
    return false;
  }
  return true;
}

// Parses the arguments, rules out clashing paths, reads the quest, and only then writes. Returns
// the exit status: 0 for success, help and version, 1 for a failure, 2 for wrong usage.
int dump(const std::vector<std::string>& args) {
  const slot_layout* slots = nullptr;
  const details_layout* details = nullptr;
  const char* game = nullptr;
  bool force = false;
  std::vector<std::string> paths;
  // Options may stand before, between or after the paths. The last of -3 and -U wins, while -h and
  // --version end the run as soon as they are reached.
  for (size_t i = 1; i < args.size(); ++i) {
    const std::string& arg = args[i];
    if (arg == "-3") {
      slots = &kSlotsMhp3rd, details = &kDetailsMhp3rd, game = "MHP3rd";
    } else if (arg == "-U") {
      slots = &kSlotsMhfu, details = &kDetailsMhfu, game = "MHFU";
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
      // A lone - also lands here, since the option test above asks for more than one character.
      paths.push_back(arg);
    }
  }
  // The three layout variables are set together, so a non-null game means that slots and details
  // can be dereferenced below.
  if (game == nullptr || paths.size() != 3) {
    say_error("%s", kUsage);
    return 2;
  }
  const std::string& quest_path = paths[0];
  const std::string& set_path = paths[1];
  const std::string& details_path = paths[2];

  for (const std::string* p : {&set_path, &details_path}) {
    // Checked even with -f, which would otherwise replace the quest file with its own dump.
    if (*p != "-" && same_place(*p, quest_path)) return fail(*p + " is the quest file being read");
  }
  // Two - paths are allowed: the set text then goes to standard output first, followed by the
  // details.
  if (set_path != "-" && same_place(set_path, details_path)) {
    return fail(set_path + " and " + details_path + " are the same file");
  }
  std::string bytes, error;
  // The layouts determine how many bytes are needed, so the decoders below get a buffer of that
  // full size.
  if (!read_prefix(quest_path, quest_dump_size(*slots, *details), game, bytes, error)) return fail(error);
  if (!force) {
    for (const std::string* p : {&set_path, &details_path}) {
      // Both outputs are checked before either is written, so an existing details file does not
      // leave a new set file behind on its own.
      if (*p != "-" && os_exists(*p)) return fail(*p + " exists; use -f to replace it");
    }
  }

  set_record sets[kSlots];
  decode_sets(bytes, *slots, sets);
  std::vector<std::string> warnings;
  const quest_record quest = decode_details(bytes, *details, warnings);
  // Warnings do not stop the dump or change its exit status.
  for (const std::string& w : warnings) say_error("%s: warning: %s\n", quest_path.c_str(), w.c_str());

  // Each file is committed separately, so the set file is already in place when the details are
  // written.
  if (!write_text(set_path, format_sets(sets), force, error)) return fail(error);
  if (!write_text(details_path, format_details(quest), force, error)) return fail(error);
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  // The first element is the program's name, which is why dump starts at index 1. The status given
  // for running out of memory is the same 1 that fail returns.
  return dump(os_start(argc, argv, "zelvik-dump: out of memory\n", 1));
}
