#include "build_run.h"

#include <cstdio>
#include <memory>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

const game_profile kMhp3rd = {
    "template/template.bin",
    "Fichier template/template.bin inexistant",
    "Fichier quete inexistant\n",
    write_set,
    write_details,
};

const game_profile kMhfu = {
    "template/template_mhfu.bin",
    "Fichier template/template_mhfu.bin inexistant",
    "Impossible de créer %s\n",
    write_set_mhfu,
    write_details_mhfu,
};

namespace {

// The template, open for reading; closed when the build ends.
struct template_file {
  int fd = -1;
  ~template_file() {
    if (fd >= 0) close(fd);
  }
};

constexpr char kNoSetFile[] = "Fichier set inexistant";
constexpr char kNoDetailsFile[] = "Fichier details quête inexistant";

// Opens a text input whose warnings go to standard error under its path.
bool open_input(text_stream& s, const char* path) {
  if (!text_open(s, path)) return false;
  s.name = path;
  s.warnings = stderr;
  return true;
}

bool open_template(template_file& t, const char* path) {
  t.fd = open(path, O_RDONLY | O_CLOEXEC);
  if (t.fd < 0) return false;
  struct stat st;
  return fstat(t.fd, &st) == 0 && !S_ISDIR(st.st_mode);
}

int fail_quest(quest_status status, const game_profile& game,
               const char* output_path) {
  switch (status) {
    case quest_status::ok:
      return 0;
    case quest_status::cannot_create:
      std::printf(game.output_message, output_path);
      return kStatusCannotCreate;
    case quest_status::read_failed:
      std::puts(game.template_message);
      return kStatusNoTemplate;
    case quest_status::write_failed:
      std::printf("Impossible d'écrire %s\n", output_path);
      return kStatusCannotWrite;
  }
  return kStatusCannotWrite;
}

}  // namespace

int run_build(const game_profile& game, const char* output_path,
              const char* set_path, const char* details_path) {
  set_record sets[kSlots];
  for (set_record& s : sets) init_set(s);
  quest_record quest;
  init_quest(quest);
  int description_length = 0;

  template_file tpl;
  if (!open_template(tpl, game.template_path)) {
    std::puts(game.template_message);
    return kStatusNoTemplate;
  }
  quest_file out;
  if (quest_status st = quest_create(out, output_path); st != quest_status::ok) {
    return fail_quest(st, game, output_path);
  }
  if (quest_status st = quest_copy_template(out, tpl.fd); st != quest_status::ok) {
    return fail_quest(st, game, output_path);
  }

  auto set_in = std::make_unique<text_stream>();
  if (!open_input(*set_in, set_path)) {
    std::puts(kNoSetFile);
    return kStatusNoSetFile;
  }
  auto details_in = std::make_unique<text_stream>();
  if (!open_input(*details_in, details_path)) {
    std::puts(kNoDetailsFile);
    return kStatusNoDetailsFile;
  }

  if (read_sets(*set_in, out, sets, game.write_slot) ==
      set_stage_status::too_many_sets) {
    std::puts("Impossible de mettre plus de 5 sets");
    return kStatusTooManySets;
  }
  if (set_in->error) {
    std::puts(kNoSetFile);
    return kStatusNoSetFile;
  }
  if (read_details(*details_in, quest)) description_length = static_cast<int>(kDescriptionSize);
  if (details_in->error) {
    std::puts(kNoDetailsFile);
    return kStatusNoDetailsFile;
  }
  game.write_quest(quest, out, description_length);

  if (quest_status st = quest_commit(out); st != quest_status::ok) {
    return fail_quest(st, game, output_path);
  }
  std::puts("Done");
  return 0;
}

int mhp3rd(int, char** argv) { return run_build(kMhp3rd, argv[2], argv[3], argv[4]); }

int mhfu(int, char** argv) { return run_build(kMhfu, argv[2], argv[3], argv[4]); }
