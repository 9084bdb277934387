// zelvik-dump: reads a quest file back into a set file and a details file
// that zelvik builds the same quest file from, onto the same template.
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <string>
#include <vector>

#include "quest_dump.h"
#include "quest_file.h"

namespace {

void print_usage(std::FILE* to) {
  std::fputs(
      "Usage: zelvik-dump -3|-U [-f] QUEST_FILE SET_FILE DETAILS_FILE\n"
      "\n"
      "Reads an MHP3rd (-3) or MHFU (-U) quest file and writes its five sets\n"
      "as a SET_FILE and its details as a DETAILS_FILE, in the formats zelvik\n"
      "reads. A path of - writes that file to standard output. An existing\n"
      "file is only replaced with -f.\n"
      "\n"
      "  -3   the quest file is an MHP3rd quest\n"
      "  -U   the quest file is an MHFU quest\n"
      "  -f   replace SET_FILE and DETAILS_FILE if they exist\n"
      "  -h   show this help\n",
      to);
}

int fail(const std::string& message) {
  std::fprintf(stderr, "zelvik-dump: %s\n", message.c_str());
  return 1;
}

// Reads the first `size` bytes of `path`; false with a message when the
// file cannot be read or is shorter.
bool read_prefix(const char* path, int64_t size, const char* game, std::string& bytes, std::string& error) {
  int fd = open(path, O_RDONLY | O_CLOEXEC);
  struct stat st;
  if (fd < 0 || fstat(fd, &st) != 0 || S_ISDIR(st.st_mode)) {
    error = std::string("cannot read ") + path + ": " + (fd < 0 ? std::strerror(errno) : "it is a directory");
    if (fd >= 0) close(fd);
    return false;
  }
  bytes.assign(static_cast<size_t>(size), '\0');
  size_t got = 0;
  while (got < bytes.size()) {
    ssize_t n = read(fd, bytes.data() + got, bytes.size() - got);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      error = std::string("cannot read ") + path + ": " + std::strerror(errno);
      close(fd);
      return false;
    }
    if (n == 0) break;
    got += static_cast<size_t>(n);
  }
  close(fd);
  if (got < bytes.size()) {
    error = std::string(path) + " is too short for an " + game + " quest file: " + std::to_string(got) +
            " bytes, at least " + std::to_string(size) + " needed";
    return false;
  }
  return true;
}

// Writes `text` to `path` whole or not at all, or to standard output.
bool write_text(const char* path, const std::string& text, std::string& error) {
  if (std::strcmp(path, "-") == 0) {
    if (std::fwrite(text.data(), 1, text.size(), stdout) != text.size() || std::fflush(stdout) != 0) {
      error = "cannot write to standard output";
      return false;
    }
    return true;
  }
  quest_file out;
  quest_status st = quest_create(out, path);
  if (st == quest_status::ok) {
    quest_write(out, text.data(), text.size());
    st = quest_commit(out);
  }
  if (st != quest_status::ok) {
    error = std::string("cannot write ") + path;
    return false;
  }
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  const slot_layout* slots = nullptr;
  const details_layout* details = nullptr;
  const char* game = nullptr;
  bool force = false;
  std::vector<const char*> paths;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    if (arg == "-3") {
      slots = &kSlotsMhp3rd, details = &kDetailsMhp3rd, game = "MHP3rd";
    } else if (arg == "-U") {
      slots = &kSlotsMhfu, details = &kDetailsMhfu, game = "MHFU";
    } else if (arg == "-f") {
      force = true;
    } else if (arg == "-h" || arg == "--help") {
      print_usage(stdout);
      return 0;
    } else if (arg.size() > 1 && arg[0] == '-') {
      print_usage(stderr);
      return 2;
    } else {
      paths.push_back(argv[i]);
    }
  }
  if (game == nullptr || paths.size() != 3) {
    print_usage(stderr);
    return 2;
  }
  const char* quest_path = paths[0];
  const char* set_path = paths[1];
  const char* details_path = paths[2];

  std::string bytes, error;
  if (!read_prefix(quest_path, quest_dump_size(*slots, *details), game, bytes, error)) return fail(error);
  if (!force) {
    for (const char* p : {set_path, details_path}) {
      struct stat st;
      if (std::strcmp(p, "-") != 0 && lstat(p, &st) == 0) {
        return fail(std::string(p) + " exists; use -f to replace it");
      }
    }
  }

  set_record sets[kSlots];
  decode_sets(bytes, *slots, sets);
  std::vector<std::string> warnings;
  const quest_record quest = decode_details(bytes, *details, warnings);
  for (const std::string& w : warnings) std::fprintf(stderr, "%s: warning: %s\n", quest_path, w.c_str());

  if (!write_text(set_path, format_sets(sets), error)) return fail(error);
  if (!write_text(details_path, format_details(quest), error)) return fail(error);
  return 0;
}
