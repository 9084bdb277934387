/*
 * Keeps one constant table that both lookups scan; the pointers they return point into it.
 */
#include "game.h"

const game kGames[2] = {
    {ZELVIK_MHP3RD, '3', "MHP3rd", kMhp3rdLayout},
    {ZELVIK_MHFU, 'U', "MHFU", kMhfuLayout},
};

const game* find_game(zelvik_game id) {
  for (const game& g : kGames) {
    if (g.id == id) return &g;
  }
  return nullptr;
}

const game* game_for_option(char option) {
  for (const game& g : kGames) {
    if (g.option == option) return &g;
  }
  return nullptr;
}

// Worked out from the layout on each call.
int64_t quest_size(const game& g) { return quest_end(g.layout); }
