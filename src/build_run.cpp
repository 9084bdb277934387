/*
 * Builds one quest file from a template, a set file and a details file, with a game profile
 * supplying the template path, two messages and the two writers. run_build copies the template
 * into the output, lets the set reader and the details writer work on that copy, then commits it.
 * Each failure prints its message and returns its own status before the commit is reached.
 */
#include "build_run.h"

#include <memory>

#include "message.h"
#include "platform.h"

// The output message carries its own line end because fail_quest passes it to say; the template
// message goes through say_line and has none.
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
  ~template_file() { os_close(fd); }
};

constexpr char kNoSetFile[] = "Fichier set inexistant";
constexpr char kNoDetailsFile[] = "Fichier details quête inexistant";

void to_stderr(std::string_view line) { os_write_message(2, line); }

// Opens a text input whose warnings go to standard error under its path.
bool open_input(text_stream& s, const char* path) {
  if (!text_open(s, path)) return false;
  s.name = path;
  s.warnings = to_stderr;
  return true;
}

// An output that already exists is reported like one that cannot be created. The return after the
// switch covers a value outside the enum.
int fail_quest(quest_status status, const game_profile& game,
               const char* output_path) {
  switch (status) {
    case quest_status::ok:
      return 0;
    case quest_status::cannot_create:
    case quest_status::exists:
      say(game.output_message, output_path);
      return kStatusCannotCreate;
    case quest_status::read_failed:
      say_line(game.template_message);
      return kStatusNoTemplate;
    case quest_status::write_failed:
      say("Impossible d'écrire %s\n", output_path);
      return kStatusCannotWrite;
  }
  return kStatusCannotWrite;
}

// True when the output path names one of the build's inputs, however it is
// spelt: replacing it would destroy that input.
bool output_is_an_input(const game_profile& game, const char* output_path, const char* set_path,
                        const char* details_path) {
  // Compares file identities rather than path strings, so two spellings of one file still match.
  const file_id output = os_file_id(output_path);
  for (const char* input : {set_path, details_path, game.template_path}) {
    if (same_file(output, os_file_id(input))) return true;
  }
  return false;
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
  tpl.fd = os_open_input(game.template_path, true);
  if (tpl.fd < 0) {
    say_line(game.template_message);
    return kStatusNoTemplate;
  }
  // Must come before quest_create, so that an output naming an input is refused before anything is
  // created.
  if (output_is_an_input(game, output_path, set_path, details_path)) {
    return fail_quest(quest_status::cannot_create, game, output_path);
  }
  quest_file out;
  if (quest_status st = quest_create(out, output_path); st != quest_status::ok) {
    return fail_quest(st, game, output_path);
  }
  if (quest_status st = quest_copy_template(out, tpl.fd); st != quest_status::ok) {
    return fail_quest(st, game, output_path);
  }

  // Both texts are opened before either is parsed, so a details file that cannot be opened ends
  // the run before any set warning appears.
  auto set_in = std::make_unique<text_stream>();
  if (!open_input(*set_in, set_path)) {
    say_line(kNoSetFile);
    return kStatusNoSetFile;
  }
  auto details_in = std::make_unique<text_stream>();
  if (!open_input(*details_in, details_path)) {
    say_line(kNoDetailsFile);
    return kStatusNoDetailsFile;
  }

  // The slot writer goes in with the output, and the warning summary comes before the status
  // checks so that failed runs print it too.
  const set_stage_status sets_read = read_sets(*set_in, out, sets, game.write_slot);
  text_warn_summary(*set_in);
  if (sets_read == set_stage_status::too_many_sets) {
    say_line("Impossible de mettre plus de 5 sets");
    return kStatusTooManySets;
  }
  if (set_in->error) {
    say_line(kNoSetFile);
    return kStatusNoSetFile;
  }
  // The length is all or nothing: kDescriptionSize when read_details returns true, otherwise 0.
  // The details are written in both cases.
  if (read_details(*details_in, quest)) description_length = static_cast<int>(kDescriptionSize);
  text_warn_summary(*details_in);
  if (details_in->error) {
    say_line(kNoDetailsFile);
    return kStatusNoDetailsFile;
  }
  game.write_quest(quest, out, description_length);

  if (quest_status st = quest_commit(out); st != quest_status::ok) {
    return fail_quest(st, game, output_path);
  }
  say_line("Done");
  return 0;
}

// The caller must have checked the argument count. For "zelvik -3 out.pat sets quest", argv[2] is
// out.pat, the output.
int mhp3rd(int, char** argv) { return run_build(kMhp3rd, argv[2], argv[3], argv[4]); }

int mhfu(int, char** argv) { return run_build(kMhfu, argv[2], argv[3], argv[4]); }
