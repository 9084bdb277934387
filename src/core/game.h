// The two games zelvik builds quests for, in one table: the option letter
// that chooses each, its name, and where its quest files keep the five set
// slots and the quest details. The build, the read-back, the command line
// and the fuzz targets all take a game from here.
#ifndef ZELVIK_GAME_H_
#define ZELVIK_GAME_H_

#include <cstddef>
#include <cstdint>

#include "zelvik.h"

// Where a game keeps its five set slots: slot n starts at base + stride * n,
// and each block lies at a fixed distance from the slot's start.
struct slot_layout {
  int64_t base;
  int64_t stride;
  int64_t weapon, chest, arms, waist, legs, head, items;
};

// Where a game keeps the quest details; the monster byte stands at four
// places. `win_width` is how many bytes of the win text the file holds: in
// the MHP3rd layout the fail text begins two bytes before the win field's
// 34 would end, so only 32 are the win text's.
struct details_layout {
  int64_t stars, win, fail, description, second_monster, client, time;
  int64_t monster[4];
  int64_t title;
  size_t win_width;
};

struct game {
  zelvik_game id;
  char option;                   // the letter after "-"
  const char* name;              // as messages name the game
  slot_layout slots;
  details_layout details;
};

extern const game kGames[2];

// The game of `id` or of an option letter; null when there is none.
const game* find_game(zelvik_game id);
const game* game_for_option(char option);

// One past the highest byte a build of `g` writes.
int64_t quest_size(const game& g);

#endif  // ZELVIK_GAME_H_
