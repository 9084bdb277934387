// The two records of a quest: a set_record is one equipment set as the set
// file gives it, a quest_record the quest details as the details file gives
// them. Plain fixed-size data, zeroed by init_set and init_quest; the
// readers fill them, the writers encode them into a quest's bytes and the
// read-back decodes them from those bytes.
#ifndef ZELVIK_RECORDS_H_
#define ZELVIK_RECORDS_H_

#include <cstddef>
#include <cstdint>

constexpr int kSlots = 5;
constexpr int kMaxObjets = 20;

struct objet {
  int32_t id;
  int32_t qty;
};

struct set_record {
  int32_t torse[5];
  int32_t gants[5];
  int32_t taille[5];
  int32_t jambes[5];
  int32_t casque[5];
  int32_t arme[6];
  objet objets[kMaxObjets];
  int32_t nb_objets;
};

constexpr size_t kTitleSize = 32;
constexpr size_t kWinSize = 34;
constexpr size_t kFailSize = 30;
constexpr size_t kPmonstreSize = 18;
constexpr size_t kClientSize = 18;
constexpr size_t kDescriptionSize = 250;

struct quest_record {
  uint32_t monstre;
  char title[kTitleSize];
  int32_t temps;
  char win[kWinSize];
  char fail[kFailSize];
  char pmonstre[kPmonstreSize];
  char client[kClientSize];
  char description[kDescriptionSize];
  int32_t etoiles;
};

// How many bytes the quest file gives each value: the weapon's first value
// one, every other set value two, the time three; the title field's first
// kTitleWritten bytes.
constexpr int kArmeFirstBytes = 1;
constexpr int kValueBytes = 2;
constexpr int kTempsBytes = 3;
constexpr size_t kTitleWritten = 30;

// The blocks of a set slot: the weapon, an armour piece, one item pair.
constexpr int kArmeBytes = kArmeFirstBytes + 5 * kValueBytes;
constexpr int kPieceBytes = 5 * kValueBytes;
constexpr int kObjetBytes = 2 * kValueBytes;

// The time is stored as this many times the number of minutes written.
constexpr uint32_t kTempsUnit = 1800;

void init_set(set_record& record);
void init_quest(quest_record& record);

#endif  // ZELVIK_RECORDS_H_
