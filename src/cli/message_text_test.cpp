// The command line's words: every way a run ends has its message, stream
// and exit status, word for word, and each game its banner and template.
#include "message_text.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(MessageText, EveryOutcomeHasItsMessageStreamAndExitStatus) {
  const struct {
    outcome what;
    zelvik_game game;
    const char* text;
    int stream;
    int exit_status;
  } cases[] = {
      {outcome::done, ZELVIK_MHP3RD, "Done\n", 1, 0},
      {outcome::missing_arguments, ZELVIK_MHFU, "Argument(s) manquant(s)\n", 1, 255},
      {outcome::no_template, ZELVIK_MHP3RD, "Fichier template/template.bin inexistant\n", 1, 250},
      {outcome::no_template, ZELVIK_MHFU, "Fichier template/template_mhfu.bin inexistant\n", 1, 250},
      {outcome::cannot_create, ZELVIK_MHP3RD, "Fichier quete inexistant\n", 1, 253},
      {outcome::cannot_create, ZELVIK_MHFU, "Impossible de créer {game}.pat\n", 1, 253},
      {outcome::no_set_file, ZELVIK_MHFU, "Fichier set inexistant\n", 1, 252},
      {outcome::no_details_file, ZELVIK_MHFU, "Fichier details quête inexistant\n", 1, 251},
      {outcome::too_many_sets, ZELVIK_MHP3RD, "Impossible de mettre plus de 5 sets\n", 1, 1},
      {outcome::cannot_write, ZELVIK_MHP3RD, "Impossible d'écrire {game}.pat\n", 1, 249},
      {outcome::out_of_memory, ZELVIK_MHP3RD, "zelvik: out of memory\n", 2, 249},
      {outcome::quest_too_short, ZELVIK_MHFU,
       "zelvik-dump: {game}.pat is too short for an MHFU quest file: 12 bytes, at least 3101 needed\n", 2, 1},
      {outcome::quest_too_short, ZELVIK_MHP3RD,
       "zelvik-dump: {game}.pat is too short for an MHP3rd quest file: 12 bytes, at least 2125 needed\n", 2, 1},
      {outcome::bad_call, ZELVIK_MHFU,
       "zelvik: the core was called with an unknown game or a missing or short buffer\n", 2, 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    // A path holding a placeholder's name is shown as it is.
    EXPECT_EQ(outcome_message(c.what, c.game, "{game}.pat", 12), c.text);
    EXPECT_EQ(outcome_stream(c.what), c.stream);
    EXPECT_EQ(outcome_exit_status(c.what), c.exit_status);
  }
  EXPECT_EQ(outcome_message(outcome::cannot_create, ZELVIK_MHFU, "{path}{needed}.pat"),
            "Impossible de créer {path}{needed}.pat\n");
  EXPECT_EQ(outcome_message(outcome::cannot_write, ZELVIK_MHFU, "a{path}b{path}"), "Impossible d'écrire a{path}b{path}\n");
  // With no game, the places of the game are empty and it needs nothing;
  // the messages that are the game's own are none.
  EXPECT_EQ(outcome_message(outcome::quest_too_short, ZELVIK_NO_GAME, "q.pat", 5),
            "zelvik-dump: q.pat is too short for an  quest file: 5 bytes, at least 0 needed\n");
  EXPECT_EQ(outcome_message(outcome::no_template, ZELVIK_NO_GAME, "q.pat"), "");
  EXPECT_EQ(outcome_message(outcome::cannot_create, ZELVIK_NO_GAME, "q.pat"), "");
}

// Each status of the core ends a run its own way.
TEST(MessageText, EachStatusOfTheCoreHasItsOutcome) {
  const std::pair<zelvik_status, outcome> cases[] = {
      {ZELVIK_OK, outcome::done},
      {ZELVIK_NO_SET_FILE, outcome::no_set_file},
      {ZELVIK_NO_DETAILS_FILE, outcome::no_details_file},
      {ZELVIK_TOO_MANY_SETS, outcome::too_many_sets},
      {ZELVIK_OUT_OF_MEMORY, outcome::out_of_memory},
      {ZELVIK_QUEST_TOO_SHORT, outcome::quest_too_short},
      {ZELVIK_BAD_CALL, outcome::bad_call},
  };
  for (const auto& [status, what] : cases) EXPECT_EQ(outcome_of(status), what) << status;
}

TEST(MessageText, BannersAndTemplatesOfEachGame) {
  EXPECT_STREQ(game_banner(ZELVIK_MHP3RD), "---- MHP3rd Training Quest---- \n");
  EXPECT_STREQ(game_banner(ZELVIK_MHFU), "---- MHFU Training Quest ----\n");
  EXPECT_EQ(game_banner(ZELVIK_NO_GAME), nullptr);
  EXPECT_EQ(game_banner(static_cast<zelvik_game>(7)), nullptr);
  EXPECT_STREQ(game_template_path(ZELVIK_MHP3RD), "template/template.bin");
  EXPECT_STREQ(game_template_path(ZELVIK_MHFU), "template/template_mhfu.bin");
  EXPECT_EQ(game_template_path(ZELVIK_NO_GAME), nullptr);
}

}  // namespace
