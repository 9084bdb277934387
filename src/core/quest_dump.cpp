#include "quest_dump.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "little_endian.h"

namespace {

void decode_piece(const unsigned char* at, int32_t (&values)[5]) {
  for (int i = 0; i < 5; ++i) values[i] = static_cast<int32_t>(get_le(at + kValueBytes * i, kValueBytes));
}

void warn(const zelvik_report* report, const std::string& text) {
  if (report == nullptr || report->sink == nullptr) return;
  const zelvik_diagnostic d{ZELVIK_QUEST_FILE, ZELVIK_WARNING, 0, -1, text.data(), text.size()};
  report->sink(report->context, &d);
}

// A text field as the quest file holds it: `stored` bytes at `at`, of
// which a details file can give at most `kept` characters, then zeros.
// What cannot be given is left out, with a warning.
void decode_text(const unsigned char* at, size_t stored, size_t kept, char* field, const char* keyword,
                 const zelvik_report* report, bool description = false) {
  const std::string raw(reinterpret_cast<const char*>(at), stored);
  std::string text = raw.substr(0, raw.find('\0'));
  if (text.size() < raw.size() && raw.find_first_not_of('\0', text.size()) != std::string::npos) {
    warn(report, std::string(keyword) + " bytes after the end of the text are left out");
  }
  if (text.size() > kept) {
    text.resize(kept);
    warn(report, std::string(keyword) + " the text is longer than a details file can give; cut to " +
                       std::to_string(kept) + " characters");
  }
  // A Ctrl-Z would end the file and, in a one-line value, a line end the
  // value; a CR before the line end would be read with it, and a build
  // takes every CR out of the description.
  bool changed = false;
  for (char& c : text) {
    if (c == 26 || (c == '\n' && !description) || (c == '\r' && description)) {
      c = ' ';
      changed = true;
    }
  }
  if (!text.empty() && text.back() == '\r') {
    text.back() = ' ';
    changed = true;
  }
  if (changed) {
    warn(report, std::string(keyword) + " a byte a details file cannot give (line end, CR or Ctrl-Z) is written as a blank");
  }
  std::memcpy(field, text.data(), text.size());
}

// The number of minutes whose 1800-fold has these low 24 bits, if any:
// 1800 = 8 * 225 and 225 is odd, so it exists for multiples of 8 and is
// unique modulo 2^21. The one nearest to zero is returned.
bool minutes_for(uint32_t stored, int32_t* minutes) {
  if (stored % 8 != 0) return false;
  uint32_t inverse = 1;  // of 225 modulo 2^21, by Newton's iteration
  for (int i = 0; i < 5; ++i) inverse *= 2 - 225 * inverse;
  uint32_t n = (stored / 8 * inverse) & ((1u << 21) - 1);
  *minutes = n >= (1u << 20) ? static_cast<int32_t>(n) - (1 << 21) : static_cast<int32_t>(n);
  return true;
}

}  // namespace

void decode_sets(const unsigned char* quest, const slot_layout& l, set_record (&sets)[kSlots]) {
  for (int slot = 0; slot < kSlots; ++slot) {
    set_record& r = sets[slot];
    init_set(r);
    const unsigned char* const base = quest + l.base + l.stride * slot;
    r.arme[0] = static_cast<int32_t>(get_le(base + l.arme, kArmeFirstBytes));
    for (int i = 1; i < 6; ++i) {
      r.arme[i] = static_cast<int32_t>(get_le(base + l.arme + kArmeFirstBytes + kValueBytes * (i - 1), kValueBytes));
    }
    decode_piece(base + l.torse, r.torse);
    decode_piece(base + l.gants, r.gants);
    decode_piece(base + l.taille, r.taille);
    decode_piece(base + l.jambes, r.jambes);
    decode_piece(base + l.casque, r.casque);
    r.nb_objets = kMaxObjets;
    for (int i = 0; i < kMaxObjets; ++i) {
      const unsigned char* const pair = base + l.objets + kObjetBytes * i;
      r.objets[i].id = static_cast<int32_t>(get_le(pair, kValueBytes));
      r.objets[i].qty = static_cast<int32_t>(get_le(pair + kValueBytes, kValueBytes));
    }
  }
}

quest_record decode_details(const unsigned char* quest, const details_layout& l, const zelvik_report* report) {
  quest_record r;
  init_quest(r);
  r.etoiles = static_cast<int32_t>(get_le(quest + l.etoiles, 1));
  r.monstre = get_le(quest + l.monstre[0], 1);
  for (int64_t at : l.monstre) {
    if (get_le(quest + at, 1) != r.monstre) {
      warn(report, "MONSTRE: the four monster bytes differ; the first, at offset " + std::to_string(l.monstre[0]) +
                         ", is written");
      break;
    }
  }
  const uint32_t stored = get_le(quest + l.temps, kTempsBytes);
  if (!minutes_for(stored, &r.temps)) {
    r.temps = static_cast<int32_t>((stored + kTempsUnit / 2) / kTempsUnit);
    warn(report, "TEMPS: the time " + std::to_string(stored) +
                       " is no whole number of 1800 in 24 bits; written as the nearest, " + std::to_string(r.temps));
  } else if (std::abs(r.temps) > static_cast<int32_t>((1u << 24) / kTempsUnit)) {
    warn(report, "TEMPS: the time " + std::to_string(stored) + " is not a whole number of 1800; written as " +
                       std::to_string(r.temps) + ", whose 1800-fold has the same low 24 bits");
  }
  decode_text(quest + l.title, kTitleWritten, kTitleSize - 2, r.title, "TITLE:", report);
  decode_text(quest + l.win, l.win_width, kWinSize - 2, r.win, "WIN:", report);
  decode_text(quest + l.fail, kFailSize, kFailSize - 2, r.fail, "FAIL:", report);
  decode_text(quest + l.pmonstre, kPmonstreSize, kPmonstreSize - 2, r.pmonstre, "PMONSTRE:", report);
  decode_text(quest + l.client, kClientSize, kClientSize - 2, r.client, "CLIENT:", report);
  decode_text(quest + l.description, kDescriptionSize, kDescriptionSize - 1, r.description, "DESCRIPTION:", report,
              true);
  return r;
}

namespace {

void put_values(std::string& out, const char* label, const int32_t* values, int count, uint32_t mask0) {
  out += label;
  out += '\n';
  for (int i = 0; i < count; ++i) {
    const uint32_t mask = i == 0 ? mask0 : 0xffff;
    if (i > 0) out += ' ';
    out += std::to_string(static_cast<uint32_t>(values[i]) & mask);
  }
  out += '\n';
}

}  // namespace

std::string format_sets(const set_record (&sets)[kSlots]) {
  std::string out = std::to_string(kSlots) + "\n";
  for (int slot = 0; slot < kSlots; ++slot) {
    const set_record& r = sets[slot];
    out += "BEGIN SET: " + std::to_string(slot + 1) + "\n";
    put_values(out, "TORSE:", r.torse, 5, 0xffff);
    put_values(out, "GANTS:", r.gants, 5, 0xffff);
    put_values(out, "TAILLE:", r.taille, 5, 0xffff);
    put_values(out, "JAMBES:", r.jambes, 5, 0xffff);
    put_values(out, "CASQUE:", r.casque, 5, 0xffff);
    put_values(out, "ARME:", r.arme, 6, 0xff);
    out += "OBJETS:\n" + std::to_string(r.nb_objets) + "\n";
    for (int i = 0; i < r.nb_objets; ++i) {
      out += std::to_string(static_cast<uint32_t>(r.objets[i].id) & 0xffff) + "," +
             std::to_string(static_cast<uint32_t>(r.objets[i].qty) & 0xffff) + "\n";
    }
    if (r.nb_objets == 0) out += "\n";
  }
  return out;
}

std::string format_details(const quest_record& r) {
  auto text = [](const char* field, size_t size) { return std::string(field, strnlen(field, size)); };
  std::string out;
  out += "TITLE:\n" + text(r.title, kTitleWritten) + "\n";
  out += "TEMPS:\n" + std::to_string(r.temps) + "\n";
  char hex[16];
  std::snprintf(hex, sizeof hex, "%x", r.monstre & 0xff);
  out += "MONSTRE:\n" + std::string(hex) + "\n";
  out += "ETOILES:\n" + std::to_string(r.etoiles & 0xff) + "\n";
  out += "CLIENT:\n" + text(r.client, sizeof r.client) + "\n";
  out += "PMONSTRE:\n" + text(r.pmonstre, sizeof r.pmonstre) + "\n";
  out += "WIN:\n" + text(r.win, sizeof r.win) + "\n";
  out += "FAIL:\n" + text(r.fail, sizeof r.fail) + "\n";
  const std::string description = text(r.description, sizeof r.description);
  out += "DESCRIPTION:\n";
  if (!description.empty()) out += description + "\n";
  return out;
}
