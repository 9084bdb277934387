// The two records of a quest: a set_record is one equipment set as the set
// file gives it, a quest_record the quest details as the details file gives
// them. Plain fixed-size data, zeroed by init_set and init_quest; the
// readers fill them, the writers encode them into a quest's bytes and the
// read-back decodes them from those bytes. Also the sizes the quest file
// gives each value.
#ifndef ZELVIK_RECORDS_H_
#define ZELVIK_RECORDS_H_

#include <cstddef>
#include <cstdint>

#include "zelvik.h"

constexpr int kSlots = ZELVIK_SLOTS;
constexpr int kMaxObjets = ZELVIK_MAX_ITEMS;

// The records are the C interface's own, so that a caller's records are
// the core's, with no copy between them.
using objet = zelvik_item;
using set_record = zelvik_set_record;
using quest_record = zelvik_quest_record;

constexpr size_t kTitleSize = sizeof(quest_record::title);
constexpr size_t kWinSize = sizeof(quest_record::win);
constexpr size_t kFailSize = sizeof(quest_record::fail);
constexpr size_t kPmonstreSize = sizeof(quest_record::pmonstre);
constexpr size_t kClientSize = sizeof(quest_record::client);
constexpr size_t kDescriptionSize = sizeof(quest_record::description);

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

// The minutes whose 1800-fold has the same low `bits` bits (24 or 32) as
// `temps`, the one nearest to zero; false when there is none (`temps` is no
// multiple of 8).
bool minutes_for(uint32_t temps, int bits, int32_t* minutes);

// The time rule, both ways. A quest that stores `stored` in its `bits`
// bits holds the time of the minutes whose 1800-fold it is, where there
// are such minutes; else the stored value itself, which builds the same
// bytes.
int32_t time_of_stored(uint32_t stored, int bits);
// The minutes a text gives for a record's time: those whose 1800-fold it
// is, or else (`whole` false) the whole number nearest to what the quest's
// `bits` bits of it hold, divided by 1800.
int32_t minutes_of_time(int32_t time, int bits, bool* whole);

void init_set(set_record& record);
void init_quest(quest_record& record);

#endif  // ZELVIK_RECORDS_H_
