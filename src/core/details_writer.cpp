#include "details_writer.h"

#include <cstring>

#include "little_endian.h"

void write_details(const details_layout& at, const quest_record& r, unsigned char* quest) {
  put_le(quest + at.stars, static_cast<uint32_t>(r.stars), 1);
  std::memcpy(quest + at.win, r.win, at.win_width);
  std::memcpy(quest + at.fail, r.fail, sizeof r.fail);
  std::memcpy(quest + at.description, r.description, sizeof r.description);
  std::memcpy(quest + at.second_monster, r.second_monster, sizeof r.second_monster);
  std::memcpy(quest + at.client, r.client, sizeof r.client);
  put_le(quest + at.time, static_cast<uint32_t>(r.time), kTimeBytes);
  for (int64_t m : at.monster) put_le(quest + m, r.monster, 1);
  std::memcpy(quest + at.title, r.title, kTitleWritten);
}
