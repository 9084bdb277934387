// The two games zelvik builds quests for, in one table: the option letter
// that chooses each, its name, and the layout of its quest files
// (layout.h). The build, the read-back, the command line
// and the fuzz targets all take a game from here.
#ifndef ZELVIK_GAME_H_
#define ZELVIK_GAME_H_

#include <cstddef>
#include <cstdint>

#include "layout.h"
#include "zelvik.h"

struct game {
  zelvik_game id;
  char option;                   // the letter after "-"
  const char* name;              // as messages name the game
  quest_layout layout;           // where its quests keep every field
};

extern const game kGames[2];

// The game of `id` or of an option letter; null when there is none.
const game* find_game(zelvik_game id);
const game* game_for_option(char option);

// One past the highest byte a build of `g` writes.
int64_t quest_size(const game& g);

#endif  // ZELVIK_GAME_H_
