#include "message_text.h"

#include <cstring>

namespace {

// What each game's command line names and says of its files: {path}
// stands for the quest file's path.
struct game_words {
  zelvik_game game;
  const char* banner;
  const char* template_path;
  const char* template_message;  // the template is missing
  const char* output_message;    // the quest file cannot be made
};

const game_words kGameWords[] = {
    {ZELVIK_MHP3RD, "---- MHP3rd Training Quest---- \n", "template/template.bin",
     "Fichier template/template.bin inexistant\n", "Fichier quete inexistant\n"},
    {ZELVIK_MHFU, "---- MHFU Training Quest ----\n", "template/template_mhfu.bin",
     "Fichier template/template_mhfu.bin inexistant\n", "Impossible de créer {path}\n"},
};

const game_words* words_of(zelvik_game game) {
  for (const game_words& w : kGameWords) {
    if (w.game == game) return &w;
  }
  return nullptr;
}

// What the command line says for each outcome: {path}, {game}, {size} and
// {needed} stand for the file, the game's name, its size and the size a
// quest takes. A null message is the game's own.
struct outcome_row {
  outcome what;
  int exit_status;  // as the program returns it
  int stream;       // 1 standard output, 2 standard error
  const char* message;
};

const outcome_row kOutcomes[] = {
    {outcome::done, 0, 1, "Done\n"},
    {outcome::missing_arguments, -1, 1, "Argument(s) manquant(s)\n"},
    {outcome::no_template, -6, 1, nullptr},
    {outcome::cannot_create, -3, 1, nullptr},
    {outcome::no_set_file, -4, 1, "Fichier set inexistant\n"},
    {outcome::no_details_file, -5, 1, "Fichier details quête inexistant\n"},
    {outcome::too_many_sets, 1, 1, "Impossible de mettre plus de 5 sets\n"},
    {outcome::cannot_write, -7, 1, "Impossible d'écrire {path}\n"},
    {outcome::out_of_memory, -7, 2, "zelvik: out of memory\n"},
    {outcome::quest_too_short, 1, 2,
     "zelvik-dump: {path} is too short for an {game} quest file: {size} bytes, at least {needed} needed\n"},
    {outcome::bad_call, 1, 2, "zelvik: the core was called with an unknown game or a missing or short buffer\n"},
};

const outcome_row& row_of(outcome o) {
  for (const outcome_row& r : kOutcomes) {
    if (r.what == o) return r;
  }
  return kOutcomes[static_cast<int>(outcome::bad_call)];
}

// `text` with each {name} replaced by its value.
std::string filled(std::string text, const char* name, const std::string& value) {
  for (size_t at = text.find(name); at != std::string::npos; at = text.find(name, at + value.size())) {
    text.replace(at, std::strlen(name), value);
  }
  return text;
}

}  // namespace

outcome outcome_of(zelvik_status status) {
  switch (status) {
    case ZELVIK_OK:
      return outcome::done;
    case ZELVIK_NO_SET_FILE:
      return outcome::no_set_file;
    case ZELVIK_NO_DETAILS_FILE:
      return outcome::no_details_file;
    case ZELVIK_TOO_MANY_SETS:
      return outcome::too_many_sets;
    case ZELVIK_OUT_OF_MEMORY:
      return outcome::out_of_memory;
    case ZELVIK_QUEST_TOO_SHORT:
      return outcome::quest_too_short;
    case ZELVIK_BAD_CALL:
      break;
  }
  return outcome::bad_call;
}

std::string outcome_message(outcome o, zelvik_game game, const std::string& path, long long size) {
  const outcome_row& r = row_of(o);
  const game_words* w = words_of(game);
  const char* name = zelvik_game_name(game);
  std::string text;
  if (r.message != nullptr) {
    text = r.message;
  } else if (w != nullptr) {
    text = o == outcome::no_template ? w->template_message : w->output_message;
  }
  text = filled(text, "{game}", name != nullptr ? name : "");
  text = filled(text, "{size}", std::to_string(size));
  text = filled(text, "{needed}", std::to_string(zelvik_quest_size(game)));
  return filled(text, "{path}", path);  // last: a path is shown as it is
}

int outcome_stream(outcome o) { return row_of(o).stream; }

int outcome_exit_status(outcome o) { return row_of(o).exit_status & 0xff; }

const char* game_banner(zelvik_game game) {
  const game_words* w = words_of(game);
  return w != nullptr ? w->banner : nullptr;
}

const char* game_template_path(zelvik_game game) {
  const game_words* w = words_of(game);
  return w != nullptr ? w->template_path : nullptr;
}
