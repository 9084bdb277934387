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
  put_le(base + layout.weapon, static_cast<uint32_t>(r.weapon[0]), kWeaponFirstBytes);
  for (int i = 1; i < 6; ++i) {
    put_le(base + layout.weapon + kWeaponFirstBytes + kValueBytes * (i - 1), static_cast<uint32_t>(r.weapon[i]),
           kValueBytes);
  }
  write_piece(base + layout.chest, r.chest);
  write_piece(base + layout.arms, r.arms);
  write_piece(base + layout.waist, r.waist);
  write_piece(base + layout.legs, r.legs);
  write_piece(base + layout.head, r.head);
  for (int i = 0; i < r.item_count && i < kMaxItems; ++i) {
    unsigned char* const pair = base + layout.items + kItemBytes * i;
    put_le(pair, static_cast<uint32_t>(r.items[i].id), kValueBytes);
    put_le(pair + kValueBytes, static_cast<uint32_t>(r.items[i].qty), kValueBytes);
  }
}
