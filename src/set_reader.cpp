// The set file reader: a count line, then one block per set, each a fixed
// sequence of labelled groups of numbers. Labels are compared whole, line
// end included, on the upper-cased line; values are read with "%d "/"%d\n"
// so that they may be spread over lines.
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "set.h"
#include "str_toupper.h"

namespace {

constexpr size_t kLineSize = 100;

// One keyword line, upper-cased; empty at the end of the file.
std::string read_keyword_line(text_stream& in) {
  char line[kLineSize];
  text_read_line(in, line, sizeof line);
  return str_toupper(line);
}

void read_piece(int32_t* values, int count, text_stream& in, int64_t position) {
  text_seek(in, position);
  for (int i = 0; i < count; ++i) text_scan_int_space(in, &values[i]);
}

// strtol's reading of the whole first line: leading blanks, a sign, then
// decimal digits; the rest of the line, whatever its length, is consumed.
// The value saturates far above any count that is accepted.
long read_count_line(text_stream& in) {
  int c = text_getc(in);
  while (c == ' ' || c == '\t' || c == '\v' || c == '\f' || c == '\r') c = text_getc(in);
  bool negative = c == '-';
  if (c == '+' || c == '-') c = text_getc(in);
  long value = 0;
  for (; c >= '0' && c <= '9'; c = text_getc(in)) {
    if (value < INT_MAX) value = value * 10 + (c - '0');
  }
  while (c != '\n' && c != kEndOfFile) c = text_getc(in);
  return negative ? -value : value;
}

}  // namespace

void init_set(set_record& record) { std::memset(&record, 0, sizeof record); }

void recup_torse(set_record& r, text_stream& in, int64_t p) { read_piece(r.torse, 5, in, p); }
void recup_gants(set_record& r, text_stream& in, int64_t p) { read_piece(r.gants, 5, in, p); }
void recup_taille(set_record& r, text_stream& in, int64_t p) { read_piece(r.taille, 5, in, p); }
void recup_jambes(set_record& r, text_stream& in, int64_t p) { read_piece(r.jambes, 5, in, p); }
void recup_casque(set_record& r, text_stream& in, int64_t p) { read_piece(r.casque, 5, in, p); }
void recup_arme(set_record& r, text_stream& in, int64_t p) { read_piece(r.arme, 6, in, p); }

void recup_objets(set_record& record, text_stream& in, int64_t) {
  char line[kLineSize];
  text_read_line(in, line, sizeof line);
  long count = std::strtol(line, nullptr, 10);
  record.nb_objets = static_cast<int32_t>(count < 0 ? 0 : count < kMaxObjets ? count : kMaxObjets);
  for (long i = 0; i < count; ++i) {
    if (i < kMaxObjets) {
      text_scan_int_space(in, &record.objets[i].id);
      text_scan_comma_int(in, &record.objets[i].qty);
      continue;
    }
    // Pairs beyond the record's room are read and dropped, up to the
    // first one that does not begin with a number.
    objet dropped;
    if (!text_scan_int_space(in, &dropped.id)) break;
    text_scan_comma_int(in, &dropped.qty);
  }
}

set_stage_status read_sets(text_stream& in, quest_file& out,
                           set_record (&sets)[kSlots], slot_writer write) {
  using reader = void (*)(set_record&, text_stream&, int64_t);
  static const struct {
    const char* label;
    reader read;
  } kPieces[] = {
      {"TORSE:\n", recup_torse},   {"GANTS:\n", recup_gants},
      {"TAILLE:\n", recup_taille}, {"JAMBES:\n", recup_jambes},
      {"CASQUE:\n", recup_casque}, {"ARME:\n", recup_arme},
      {"OBJETS:\n", recup_objets},
  };

  long count = read_count_line(in);
  if (count > kSlots) return set_stage_status::too_many_sets;
  for (int slot = 0; slot < count; ++slot) {
    if (read_keyword_line(in).find("BEGIN SET:") == std::string::npos) {
      std::printf("No Set %d\n", slot + 1);
      continue;
    }
    for (const auto& piece : kPieces) {
      if (read_keyword_line(in) == piece.label) {
        piece.read(sets[slot], in, text_tell(in));
      }
    }
    write(sets[slot], out, slot);
    read_keyword_line(in);
  }
  return set_stage_status::ok;
}
