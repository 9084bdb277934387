// The two records of a quest build, their readers and their writers.
// A set_record is one equipment set read from the set file; a
// quest_record holds the quest details read from the details file. The
// readers parse text streams into records; the writers encode records
// into the quest file at each game's fixed offsets, which the layout
// tables below hold for both games.
#ifndef ZELVIK_SET_H_
#define ZELVIK_SET_H_

#include <cstddef>
#include <cstdint>

#include "quest_file.h"
#include "text_stream.h"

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

// Where a game keeps its five set slots: slot n starts at base + stride * n,
// and each block lies at a fixed distance from the slot's start.
struct slot_layout {
  int64_t base;
  int64_t stride;
  int64_t arme, torse, gants, taille, jambes, casque, objets;
};

// Where a game keeps the quest details; the monster byte stands at four
// places.
struct details_layout {
  int64_t etoiles, win, fail, description, pmonstre, client, temps;
  int64_t monstre[4];
  int64_t title;
};

extern const slot_layout kSlotsMhp3rd;
extern const slot_layout kSlotsMhfu;
extern const details_layout kDetailsMhp3rd;
extern const details_layout kDetailsMhfu;

// Set file reader.
void init_set(set_record& record);
void recup_torse(set_record& record, text_stream& in, int64_t position);
void recup_gants(set_record& record, text_stream& in, int64_t position);
void recup_taille(set_record& record, text_stream& in, int64_t position);
void recup_jambes(set_record& record, text_stream& in, int64_t position);
void recup_casque(set_record& record, text_stream& in, int64_t position);
void recup_arme(set_record& record, text_stream& in, int64_t position);
void recup_objets(set_record& record, text_stream& in, int64_t position);

using slot_writer = void (*)(const set_record&, quest_file&, int slot);

enum class set_stage_status { ok, too_many_sets };

// Reads the set count and every set block, handing each block found to
// `write` with its slot as soon as it is read.
set_stage_status read_sets(text_stream& in, quest_file& out,
                           set_record (&sets)[kSlots], slot_writer write);

// Set block writers.
void write_arme(const set_record& record, quest_file& out);
void write_torse(const set_record& record, quest_file& out);
void write_gants(const set_record& record, quest_file& out);
void write_taille(const set_record& record, quest_file& out);
void write_jambes(const set_record& record, quest_file& out);
void write_casque(const set_record& record, quest_file& out);
void write_objets(const set_record& record, quest_file& out);
void write_set(const set_record& record, quest_file& out, int slot);
void write_set_mhfu(const set_record& record, quest_file& out, int slot);

// Quest details reader.
void init_quest(quest_record& record);
void recup_title(quest_record& record, text_stream& in);
void recup_temps(quest_record& record, text_stream& in);
void recup_monstre(quest_record& record, text_stream& in);
void recup_client(quest_record& record, text_stream& in);
void recup_fail(quest_record& record, text_stream& in);
void recup_win(quest_record& record, text_stream& in);
void recup_pmonstre(quest_record& record, text_stream& in);
void recup_description(quest_record& record, text_stream& in);
void recup_etoile(quest_record& record, text_stream& in);

// Reads the details file to its end; true when it met a line holding
// "DESCRIPTION:".
bool read_details(text_stream& in, quest_record& record);

// Removes the last CR among data[0..length-1], closing up the bytes after
// it and zeroing the last one. Returns 1 when it removed one, else 0.
int suppr_chario(char* data, int length);

// Quest details writers.
using details_writer = void (*)(quest_record&, quest_file&, int description_length);
void write_details(quest_record& record, quest_file& out, int description_length);
void write_details_mhfu(quest_record& record, quest_file& out, int description_length);

#endif  // ZELVIK_SET_H_
