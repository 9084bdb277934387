/*
 * Places one record's values into a quest's bytes: the layout's base, the slot times its stride
 * and a block's own offset give each address, and put_le() stores the value there. Pieces are
 * written even when zero, so they replace what the slot held.
 */
#include "set_writer.h"

#include "little_endian.h"

namespace {

void write_piece(unsigned char* at, const int32_t (&values)[5]) {
  for (int i = 0; i < 5; ++i) put_le(at + kValueBytes * i, static_cast<uint32_t>(values[i]), kValueBytes);
}

}  // namespace

void write_set(const slot_layout& layout, const set_record& r, int slot, unsigned char* quest) {
  if (slot < 0 || slot >= kSlots) return;
  unsigned char* const base = quest + layout.base + layout.stride * slot;
  put_le(base + layout.arme, static_cast<uint32_t>(r.arme[0]), kArmeFirstBytes);
  for (int i = 1; i < 6; ++i) {
    // Value i lies 1 + 2 * (i - 1) bytes in, so the second is at byte 1 and the sixth at byte 9.
    put_le(base + layout.arme + kArmeFirstBytes + kValueBytes * (i - 1), static_cast<uint32_t>(r.arme[i]), kValueBytes);
  }
  write_piece(base + layout.torse, r.torse);
  write_piece(base + layout.gants, r.gants);
  write_piece(base + layout.taille, r.taille);
  write_piece(base + layout.jambes, r.jambes);
  write_piece(base + layout.casque, r.casque);
  for (int i = 0; i < r.nb_objets && i < kMaxObjets; ++i) {
    unsigned char* const pair = base + layout.objets + kObjetBytes * i;
    put_le(pair, static_cast<uint32_t>(r.objets[i].id), kValueBytes);
    put_le(pair + kValueBytes, static_cast<uint32_t>(r.objets[i].qty), kValueBytes);
  }
}
