#include "game.h"

#include <algorithm>
#include <initializer_list>

#include "records.h"

const game kGames[2] = {
    {ZELVIK_MHP3RD, '3', "MHP3rd",
     {705, 208, 0, 13, 25, 37, 49, 61, 83},
     {182, 260, 292, 328, 580, 600, 168, {196, 212, 2028, 2124}, 224, 32}},
    {ZELVIK_MHFU, 'U', "MHFU",
     {1619, 154, 0, 37, 49, 61, 13, 25, 71},
     {106, 476, 512, 544, 794, 816, 96, {116, 128, 3100, 2988}, 442, kWinSize}},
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

int64_t quest_size(const game& g) {
  const slot_layout& s = g.slots;
  const details_layout& d = g.details;
  const int64_t last_slot = s.base + s.stride * (kSlots - 1);
  int64_t end = last_slot + std::max({s.weapon + kWeaponBytes, s.chest + kPieceBytes, s.arms + kPieceBytes,
                                      s.waist + kPieceBytes, s.legs + kPieceBytes, s.head + kPieceBytes,
                                      s.items + kItemBytes * kMaxItems});
  for (int64_t m : d.monster) end = std::max(end, m + 1);
  return std::max({end, d.stars + 1, d.win + static_cast<int64_t>(d.win_width), d.fail + int64_t{kFailSize},
                   d.description + int64_t{kDescriptionSize}, d.second_monster + int64_t{kSecondMonsterSize},
                   d.client + int64_t{kClientSize}, d.time + kTimeBytes, d.title + int64_t{kTitleWritten}});
}
