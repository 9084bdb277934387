// The details reader: keyword lines, each followed by the value its reader
// takes. Every line is upper-cased and run through all nine keyword tests
// in order; each test that succeeds reads its value at once, from the
// lines after the keyword line.
#include <cstring>
#include <string>

#include "set.h"
#include "str_toupper.h"

namespace {

constexpr size_t kLineSize = 100;

// Reads one line of at most width - 1 characters as a text value. A value
// that ended with its line end keeps every character before it; one that
// reached the width loses its last character, so at most width - 2 stay;
// one cut short by the end of the file keeps all it read. The field is
// cleared first, so no byte of an earlier value survives; at the end of
// the file nothing is read and the field stays as it was.
void read_text(char* field, size_t width, text_stream& in) {
  char value[kLineSize];
  size_t n = text_read_line(in, value, width);
  if (n == 0) return;
  std::memset(field, 0, width);
  std::memcpy(field, value, n);
  if (value[n - 1] == '\n' || n == width - 1) field[n - 1] = '\0';
}

}  // namespace

void init_quest(quest_record& record) { std::memset(&record, 0, sizeof record); }

void recup_title(quest_record& r, text_stream& in) { read_text(r.title, kTitleSize, in); }
void recup_win(quest_record& r, text_stream& in) { read_text(r.win, kWinSize, in); }
void recup_fail(quest_record& r, text_stream& in) { read_text(r.fail, kFailSize, in); }
void recup_pmonstre(quest_record& r, text_stream& in) { read_text(r.pmonstre, kPmonstreSize, in); }
void recup_client(quest_record& r, text_stream& in) { read_text(r.client, kClientSize, in); }

void recup_temps(quest_record& r, text_stream& in) {
  int32_t minutes;
  if (text_scan_int_space(in, &minutes)) {
    r.temps = static_cast<int32_t>(static_cast<uint32_t>(minutes) * 1800u);
  }
}

void recup_monstre(quest_record& r, text_stream& in) { text_scan_hex(in, &r.monstre); }

void recup_etoile(quest_record& r, text_stream& in) { text_scan_int_space(in, &r.etoiles); }

// Everything to the end of the file is description text. At most
// kDescriptionSize - 1 bytes are kept, then the terminator; a final line
// end becomes the terminator.
void recup_description(quest_record& r, text_stream& in) {
  constexpr size_t kKept = kDescriptionSize - 1;
  size_t n = 0;
  int last = 0;
  for (int c; (c = text_getc(in)) != kEndOfFile; ++n, last = c) {
    if (n == 0) std::memset(r.description, 0, sizeof r.description);
    if (n < kKept) r.description[n] = static_cast<char>(c);
  }
  if (n == 0) return;
  if (n <= kKept && last == '\n') {
    r.description[n - 1] = '\0';
  } else {
    r.description[n < kKept ? n : kKept] = '\0';
  }
}

bool read_details(text_stream& in, quest_record& r) {
  bool met_description = false;
  char line[kLineSize];
  while (text_read_line(in, line, sizeof line) > 0) {
    const std::string up = str_toupper(line);
    auto has = [&up](const char* keyword) { return up.find(keyword) != std::string::npos; };
    if (has("TITLE:")) recup_title(r, in);
    if (has("TEMPS:")) recup_temps(r, in);
    if (up == "MONSTRE:\n") recup_monstre(r, in);
    if (has("CLIENT:")) recup_client(r, in);
    if (has("FAIL:")) recup_fail(r, in);
    if (has("WIN:")) recup_win(r, in);
    if (up == "PMONSTRE:\n") recup_pmonstre(r, in);
    if (has("DESCRIPTION:")) {
      recup_description(r, in);
      met_description = true;
    }
    if (has("ETOILES:")) recup_etoile(r, in);
  }
  return met_description;
}

int suppr_chario(char* data, int length) {
  for (int i = length - 1; i >= 0; --i) {
    if (data[i] != '\r') continue;
    std::memmove(data + i, data + i + 1, static_cast<size_t>(length - i - 1));
    data[length - 1] = '\0';
    return 1;
  }
  return 0;
}
