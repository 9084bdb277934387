/*
 * Writes a quest_record over a game's quest bytes in place, at the offsets of its details_layout;
 * bytes outside those ranges keep their values.
 */
#include "details_writer.h"

#include <cstring>

#include "little_endian.h"

void write_details(const details_layout& at, const quest_record& r, unsigned char* quest) {
  put_le(quest + at.etoiles, static_cast<uint32_t>(r.etoiles), 1);
  std::memcpy(quest + at.win, r.win, at.win_width);
  std::memcpy(quest + at.fail, r.fail, sizeof r.fail);
  std::memcpy(quest + at.description, r.description, sizeof r.description);
  std::memcpy(quest + at.pmonstre, r.pmonstre, sizeof r.pmonstre);
  std::memcpy(quest + at.client, r.client, sizeof r.client);
  put_le(quest + at.temps, static_cast<uint32_t>(r.temps), kTempsBytes);
  // The number is stored once per listed offset, as its low byte: 0x1234 gives 0x34.
  for (int64_t m : at.monstre) put_le(quest + m, r.monstre, 1);
  std::memcpy(quest + at.title, r.title, kTitleWritten);
}
