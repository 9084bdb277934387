// The details writers: the quest_record's fields at each game's offsets,
// numbers little-endian and cut to their low bytes, texts copied at their
// full width, terminator and trailing bytes included.
#include "set.h"

// win takes 34 bytes from 260, so it ends at 294, two bytes into fail at 292. The order of the
// writes in write_quest matters here.
const details_layout kDetailsMhp3rd = {182, 260, 292, 328, 580, 600, 168, {196, 212, 2028, 2124}, 224};
const details_layout kDetailsMhfu = {106, 476, 512, 544, 794, 816, 96, {116, 128, 3100, 2988}, 442};

namespace {

void write_at(quest_file& out, int64_t offset, const void* data, size_t size) {
  quest_seek(out, offset);
  quest_write(out, data, size);
}

// Only the low bytes are written: 0x1234 with bytes = 1 gives 0x34.
void write_le_at(quest_file& out, int64_t offset, uint32_t value, int bytes) {
  quest_seek(out, offset);
  quest_write_le(out, value, bytes);
}

// Changes the caller's record: carriage returns are removed from its description in place.
void write_quest(quest_record& r, quest_file& out, int description_length,
                 const details_layout& at) {
  // Each call removes a single carriage return, hence the loop. description_length must not exceed
  // the size of the field; 0 leaves the text as it is.
  while (suppr_chario(r.description, description_length) != 0) {
  }
  write_le_at(out, at.etoiles, static_cast<uint32_t>(r.etoiles), 1);
  write_at(out, at.win, r.win, sizeof r.win);
  // Must come after win, whose last two bytes would otherwise overwrite the start of fail in the
  // kDetailsMhp3rd layout.
  write_at(out, at.fail, r.fail, sizeof r.fail);
  write_at(out, at.description, r.description, sizeof r.description);
  write_at(out, at.pmonstre, r.pmonstre, sizeof r.pmonstre);
  write_at(out, at.client, r.client, sizeof r.client);
  write_le_at(out, at.temps, static_cast<uint32_t>(r.temps), kTempsBytes);
  write_le_at(out, at.monstre[0], r.monstre, 1);
  write_le_at(out, at.monstre[1], r.monstre, 1);
  // Stops at kTitleWritten, so the template's bytes after that stay.
  write_at(out, at.title, r.title, kTitleWritten);
  write_le_at(out, at.monstre[2], r.monstre, 1);
  write_le_at(out, at.monstre[3], r.monstre, 1);
}

}  // namespace

void write_details(quest_record& r, quest_file& out, int description_length) {
  write_quest(r, out, description_length, kDetailsMhp3rd);
}

void write_details_mhfu(quest_record& r, quest_file& out, int description_length) {
  write_quest(r, out, description_length, kDetailsMhfu);
}
