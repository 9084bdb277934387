/*
 * Turns a quest's bytes into the set and details records, then makes a details record fit for
 * writing as text. Decoding follows the offsets of a game's layout and keeps the raw bytes, those
 * after a text's end included, so that the records can build the same quest. prepare_for_dump is a
 * later step for the text form alone: it rewrites the record in place, so exact bytes must be
 * taken from the record before it runs. Both steps need the same layout, which says how many bytes
 * of the win text were copied.
 */
#include "quest_dump.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "format.h"
#include "little_endian.h"

namespace {

// The values are widened without a sign: the bytes ff ff give 65535, not -1.
void decode_piece(const unsigned char* at, int32_t (&values)[5]) {
  for (int i = 0; i < 5; ++i) values[i] = static_cast<int32_t>(get_le(at + kValueBytes * i, kValueBytes));
}

// A null report or sink drops the warning, so decoding works without one. The diagnostic points
// into `text`, which is guaranteed to live only until the sink returns.
void warn(const zelvik_report* report, const std::string& text) {
  if (report == nullptr || report->sink == nullptr) return;
  const zelvik_diagnostic d{ZELVIK_QUEST_FILE, ZELVIK_WARNING, 0, -1, text.data(), text.size()};
  report->sink(report->context, &d);
}

// A text field of a decoded record: `stored` bytes, of which a details
// file can give at most `kept` bytes, then zeros. What cannot be given
// is left out, with a warning.
void prepare_text(char* field, size_t stored, size_t kept, const char* keyword, const zelvik_report* report,
                  bool description = false) {
  // Built with its length, because a field filled to its last byte has no terminator to stop at;
  // find then gives npos and the whole field is the text.
  const std::string raw(field, stored);
  std::string text = raw.substr(0, raw.find('\0'));
  // Zeros after the terminator are plain padding and raise no warning; "ok", a zero and "zz" does.
  if (text.size() < raw.size() && raw.find_first_not_of('\0', text.size()) != std::string::npos) {
    warn(report, std::string(keyword) + " bytes after the end of the text are left out");
  }
  if (text.size() > kept) {
    text.resize(kept);
    warn(report, std::string(keyword) + " the text is longer than a details file can give; cut to " +
                       std::to_string(kept) + " bytes");
  }
  // A CR before a one-line value's line end would be read with it: the
  // read-back writes a blank there too.
  bool changed = blank_what_a_text_cannot_give(text, description);
  // Tested after the cut, which can turn a CR from inside the text into its last byte.
  if (!text.empty() && text.back() == '\r') {
    text.back() = ' ';
    changed = true;
  }
  if (changed) {
    warn(report, std::string(keyword) + " a byte a details file cannot give (line end, CR or Ctrl-Z) is written as a blank");
  }
  // The whole field is cleared first, so that nothing of a longer old text stays behind the new
  // one.
  std::memset(field, 0, stored);
  std::memcpy(field, text.data(), text.size());
}

}  // namespace

void decode_sets(const unsigned char* quest, const slot_layout& l, zelvik_sets& sets) {
  for (int slot = 0; slot < kSlots; ++slot) {
    set_record& r = sets.slots[slot];
    init_set(r);
    sets.found[slot] = 1;
    const unsigned char* const base = quest + l.base + l.stride * slot;
    r.arme[0] = static_cast<int32_t>(get_le(base + l.arme, kArmeFirstBytes));
    // The first weapon value takes one byte, so value i starts at 1 + 2 * (i - 1): value 5 at
    // offset 9, ending at 11, which is kArmeBytes.
    for (int i = 1; i < 6; ++i) {
      r.arme[i] = static_cast<int32_t>(get_le(base + l.arme + kArmeFirstBytes + kValueBytes * (i - 1), kValueBytes));
    }
    decode_piece(base + l.torse, r.torse);
    decode_piece(base + l.gants, r.gants);
    decode_piece(base + l.taille, r.taille);
    decode_piece(base + l.jambes, r.jambes);
    decode_piece(base + l.casque, r.casque);
    // Empty pairs count as items too, so that a build writes all of them and not just the leading
    // ones.
    r.nb_objets = kMaxObjets;
    for (int i = 0; i < kMaxObjets; ++i) {
      const unsigned char* const pair = base + l.objets + kObjetBytes * i;
      r.objets[i].id = static_cast<int32_t>(get_le(pair, kValueBytes));
      r.objets[i].qty = static_cast<int32_t>(get_le(pair + kValueBytes, kValueBytes));
    }
  }
}

void decode_details(const unsigned char* quest, const details_layout& l, zelvik_details& details,
                    const zelvik_report* report) {
  quest_record& r = details.record;
  init_quest(r);
  details.written = 0;
  // One bit for each field number from title to description, which therefore have to stay
  // consecutive and below 32.
  for (int f = ZELVIK_TITLE; f <= ZELVIK_DESCRIPTION; ++f) details.written |= 1u << f;
  r.etoiles = static_cast<int32_t>(get_le(quest + l.etoiles, 1));
  r.monstre = get_le(quest + l.monstre[0], 1);
  // The first place is compared with itself, harmlessly; the break keeps it to one warning however
  // many bytes differ.
  for (int64_t at : l.monstre) {
    if (get_le(quest + at, 1) != r.monstre) {
      warn(report, "MONSTRE: the four monster bytes differ; the first, at offset " + std::to_string(l.monstre[0]) +
                         ", is written");
      break;
    }
  }
  // The time as the build of its minutes stores it, where there are such
  // minutes; else the stored value itself, which builds the same bytes.
  const uint32_t stored = get_le(quest + l.temps, kTempsBytes);
  int32_t minutes;
  // A stored 90000 gives 50 minutes and so 90000 again; 10001 is no multiple of 8 and is kept as
  // it stands.
  r.temps = minutes_for(stored, 24, &minutes) ? static_cast<int32_t>(static_cast<uint32_t>(minutes) * kTempsUnit)
                                              : static_cast<int32_t>(stored);
  std::memcpy(r.title, quest + l.title, kTitleWritten);
  // Copying kWinSize bytes here would take the start of the fail text into the win text where the
  // layout is narrower.
  std::memcpy(r.win, quest + l.win, l.win_width);
  std::memcpy(r.fail, quest + l.fail, kFailSize);
  std::memcpy(r.pmonstre, quest + l.pmonstre, kPmonstreSize);
  std::memcpy(r.client, quest + l.client, kClientSize);
  std::memcpy(r.description, quest + l.description, kDescriptionSize);
}

void prepare_for_dump(quest_record& r, const details_layout& l, const zelvik_report* report) {
  // The record's time can be negative or wider than the file's three bytes, so only the low 24
  // bits are looked at.
  const uint32_t stored = static_cast<uint32_t>(r.temps) & 0xffffff;
  int32_t minutes;
  if (!minutes_for(stored, 24, &minutes)) {
    // Adding half a unit rounds to the nearest: (10001 + 900) / 1800 is 6.
    minutes = static_cast<int32_t>((stored + kTempsUnit / 2) / kTempsUnit);
    warn(report, "TEMPS: the time " + std::to_string(stored) +
                       " is no whole number of 1800 in 24 bits; written as the nearest, " + std::to_string(minutes));
  } else if (std::abs(minutes) > static_cast<int32_t>((1u << 24) / kTempsUnit)) {
    // The limit is 9320, the most minutes whose 1800-fold fits in 24 bits. 8559488 comes out as
    // 70000 and is reported; a small negative such as -5 is within the limit and is not.
    warn(report, "TEMPS: the time " + std::to_string(stored) + " is not a whole number of 1800; written as " +
                       std::to_string(minutes) + ", whose 1800-fold has the same low 24 bits");
  }
  r.temps = static_cast<int32_t>(static_cast<uint32_t>(minutes) * kTempsUnit);
  prepare_text(r.title, kTitleWritten, kTitleSize - 2, "TITLE:", report);
  // Where win_width is 32, the field's last two bytes are still zero from init_quest, so a text of
  // 32 bytes is ended all the same.
  prepare_text(r.win, l.win_width, kWinSize - 2, "WIN:", report);
  prepare_text(r.fail, kFailSize, kFailSize - 2, "FAIL:", report);
  prepare_text(r.pmonstre, kPmonstreSize, kPmonstreSize - 2, "PMONSTRE:", report);
  prepare_text(r.client, kClientSize, kClientSize - 2, "CLIENT:", report);
  prepare_text(r.description, kDescriptionSize, kDescriptionSize - 1, "DESCRIPTION:", report, true);
}
