// The set block writers: each set_record is encoded into one of the five
// slots of the quest file, every value little-endian and cut to its low
// bytes (the weapon's first value to one byte, every other to 16 bits).
#include "set.h"

const slot_layout kSlotsMhp3rd = {705, 208, 0, 13, 25, 37, 49, 61, 83};
const slot_layout kSlotsMhfu = {1619, 154, 0, 37, 49, 61, 13, 25, 71};

namespace {

void write_piece(const int32_t (&values)[5], quest_file& out) {
  for (int32_t v : values) quest_write_le(out, static_cast<uint32_t>(v), kValueBytes);
}

void write_slot(const set_record& record, quest_file& out, int slot,
                const slot_layout& layout) {
  // Every block is placed by an absolute seek, in this order whatever the
  // layout's byte order.
  static const struct {
    int64_t slot_layout::*distance;
    void (*write)(const set_record&, quest_file&);
  } kBlocks[] = {
      {&slot_layout::arme, write_arme},     {&slot_layout::torse, write_torse},
      {&slot_layout::gants, write_gants},   {&slot_layout::taille, write_taille},
      {&slot_layout::jambes, write_jambes}, {&slot_layout::casque, write_casque},
      {&slot_layout::objets, write_objets},
  };
  if (slot < 0 || slot >= kSlots) return;
  const int64_t base = layout.base + layout.stride * slot;
  for (const auto& block : kBlocks) {
    quest_seek(out, base + layout.*block.distance);
    block.write(record, out);
  }
}

}  // namespace

void write_arme(const set_record& record, quest_file& out) {
  quest_write_le(out, static_cast<uint32_t>(record.arme[0]), kArmeFirstBytes);
  for (int i = 1; i < 6; ++i) quest_write_le(out, static_cast<uint32_t>(record.arme[i]), kValueBytes);
}

void write_torse(const set_record& record, quest_file& out) { write_piece(record.torse, out); }
void write_gants(const set_record& record, quest_file& out) { write_piece(record.gants, out); }
void write_taille(const set_record& record, quest_file& out) { write_piece(record.taille, out); }
void write_jambes(const set_record& record, quest_file& out) { write_piece(record.jambes, out); }
void write_casque(const set_record& record, quest_file& out) { write_piece(record.casque, out); }

void write_objets(const set_record& record, quest_file& out) {
  for (int i = 0; i < record.nb_objets && i < kMaxObjets; ++i) {
    quest_write_le(out, static_cast<uint32_t>(record.objets[i].id), kValueBytes);
    quest_write_le(out, static_cast<uint32_t>(record.objets[i].qty), kValueBytes);
  }
}

void write_set(const set_record& record, quest_file& out, int slot) {
  write_slot(record, out, slot, kSlotsMhp3rd);
}

void write_set_mhfu(const set_record& record, quest_file& out, int slot) {
  write_slot(record, out, slot, kSlotsMhfu);
}
