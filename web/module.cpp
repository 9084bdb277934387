// The editor's binding to the core: every call the page makes, with the
// page's plain JavaScript values in and out. The marshalling lives here,
// so the page never counts bytes in a record or knows a number of the C
// interface: records cross as plain objects keyed by the field table's
// keys, statuses as their names, texts read from files as Uint8Array, and
// whatever zelvik would print as ready strings made by the core's own
// printer and the command line's own words (message_text).
#include <emscripten/bind.h>
#include <emscripten/val.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <memory>
#include <new>
#include <string>
#include <utility>
#include <vector>

#include "message_text.h"
#include "zelvik.h"

using emscripten::val;

namespace {

// Of a file's warnings the first kKeptWarnings go to the page's list; the
// rest are only counted, so a flood of them costs no memory.
constexpr size_t kKeptWarnings = 1000;

// The page names every way a run ends as the command line does.
const char* status_name(outcome o) {
  switch (o) {
    case outcome::done: return "OK";
    case outcome::missing_arguments: return "MISSING_ARGUMENTS";
    case outcome::no_template: return "NO_TEMPLATE";
    case outcome::cannot_create: return "CANNOT_CREATE";
    case outcome::no_set_file: return "NO_SET_FILE";
    case outcome::no_details_file: return "NO_DETAILS_FILE";
    case outcome::too_many_sets: return "TOO_MANY_SETS";
    case outcome::cannot_write: return "CANNOT_WRITE";
    case outcome::out_of_memory: return "OUT_OF_MEMORY";
    case outcome::quest_too_short: return "QUEST_TOO_SHORT";
    case outcome::bad_call: return "BAD_CALL";
  }
  return "BAD_CALL";
}

bool outcome_of_name(const std::string& name, outcome* o) {
  for (int i = static_cast<int>(outcome::done); i <= static_cast<int>(outcome::bad_call); ++i) {
    if (name == status_name(static_cast<outcome>(i))) {
      *o = static_cast<outcome>(i);
      return true;
    }
  }
  return false;
}

const char* rule_name(zelvik_rule rule) {
  switch (rule) {
    case ZELVIK_DECIMAL: return "decimal";
    case ZELVIK_HEXADECIMAL: return "hexadecimal";
    case ZELVIK_MINUTES: return "minutes";
    case ZELVIK_LINE: return "line";
    case ZELVIK_TEXT: return "text";
  }
  return "";
}

zelvik_game game_of(int game) {
  return game >= 0 && game < ZELVIK_GAMES ? static_cast<zelvik_game>(game) : ZELVIK_NO_GAME;
}

// --- Values between the two sides -------------------------------------

// Bytes as a JavaScript string, invalid UTF-8 shown as U+FFFD (as
// TextDecoder does; emscripten's own decoding loses letters after a bad
// byte).
val text_of(const char* data, size_t size) {
  static val decoder = val::global("TextDecoder").new_(val("utf-8"));
  if (size == 0) return val("");
  return decoder.call<val>("decode", val(emscripten::typed_memory_view(size, reinterpret_cast<const unsigned char*>(data))));
}

val text_of(const std::string& s) { return text_of(s.data(), s.size()); }

// A copy of the bytes as a Uint8Array of the page's own.
val bytes_of(const void* data, size_t size) {
  return val::global("Uint8Array")
      .new_(val(emscripten::typed_memory_view(size, static_cast<const unsigned char*>(data))));
}

// The bytes of a Uint8Array (or the UTF-8 of a string) into `out`; false
// for anything else. Throws std::bad_alloc when memory runs out.
bool bytes_in(const val& v, std::string& out) {
  val bytes = v;
  if (v.typeOf().as<std::string>() == "string") {
    bytes = val::global("TextEncoder").new_().call<val>("encode", v);
  } else if (!v.instanceof(val::global("Uint8Array"))) {
    return false;
  }
  const size_t n = bytes["length"].as<size_t>();
  out.resize(n);
  if (n > 0) val(emscripten::typed_memory_view(n, reinterpret_cast<unsigned char*>(out.data()))).call<void>("set", bytes);
  return true;
}

// A number from the page, its low 32 bits; 0 for anything not a number.
uint32_t u32_in(const val& v) {
  if (v.typeOf().as<std::string>() != "number") return 0;
  const double d = v.as<double>();
  if (!std::isfinite(d)) return 0;
  const double m = std::fmod(std::trunc(d), 4294967296.0);
  return static_cast<uint32_t>(static_cast<int64_t>(m < 0 ? m + 4294967296.0 : m));
}

int32_t i32_in(const val& v) { return static_cast<int32_t>(u32_in(v)); }

bool is_array(const val& v) { return v.isArray(); }
bool is_object(const val& v) { return !v.isNull() && !v.isUndefined() && v.typeOf().as<std::string>() == "object"; }

// --- Records ----------------------------------------------------------

// Where a record keeps a field, as the field table says: a set field's
// values (an item pair as its number then its quantity), a details
// number's 32 bits, a details text's bytes.
int32_t* values_of(zelvik_set_record& r, const zelvik_field& f) {
  return reinterpret_cast<int32_t*>(reinterpret_cast<unsigned char*>(&r) + f.record_offset);
}
unsigned char* bytes_in_record(zelvik_quest_record& r, const zelvik_field& f) {
  return reinterpret_cast<unsigned char*>(&r) + f.record_offset;
}
bool is_text(const zelvik_field& f) { return f.rule == ZELVIK_LINE || f.rule == ZELVIK_TEXT; }
uint32_t number_in(zelvik_quest_record& r, const zelvik_field& f) {
  uint32_t v;
  std::memcpy(&v, bytes_in_record(r, f), sizeof v);
  return v;
}
void set_number_in(zelvik_quest_record& r, const zelvik_field& f, uint32_t v) {
  std::memcpy(bytes_in_record(r, f), &v, sizeof v);
}

zelvik_field_id id_of(int i) { return static_cast<zelvik_field_id>(i); }

val sets_out(const zelvik_sets& sets) {
  val found = val::array();
  val slots = val::array();
  for (int s = 0; s < ZELVIK_SLOTS; ++s) {
    found.call<void>("push", sets.found[s] != 0);
    zelvik_set_record record = sets.slots[s];
    val slot = val::object();
    for (int i = 0; i < ZELVIK_FIELDS; ++i) {
      const zelvik_field* f = zelvik_field_info(id_of(i));
      if (f == nullptr || f->source != ZELVIK_SET_FILE) continue;
      val values = val::array();
      const int32_t* v = values_of(record, *f);
      if (!f->pairs) {
        for (int k = 0; k < f->values; ++k) values.call<void>("push", v[k]);
      } else {
        const int n = std::clamp<int32_t>(record.nb_objets, 0, f->values);
        for (int k = 0; k < n; ++k) {
          val item = val::object();
          item.set("id", v[2 * k]);
          item.set("qty", v[2 * k + 1]);
          values.call<void>("push", item);
        }
      }
      slot.set(f->key, values);
    }
    slots.call<void>("push", slot);
  }
  val out = val::object();
  out.set("found", found);
  out.set("slots", slots);
  return out;
}

// The page's sets into records; what the page left out stays 0.
void sets_in(const val& v, zelvik_sets& sets) {
  std::memset(&sets, 0, sizeof sets);
  if (!is_object(v)) return;
  const val found = v["found"];
  const val slots = v["slots"];
  for (int s = 0; s < ZELVIK_SLOTS; ++s) {
    if (is_array(found) && found["length"].as<int>() > s) sets.found[s] = found[s].as<bool>() ? 1 : 0;
    if (!is_array(slots) || slots["length"].as<int>() <= s || !is_object(slots[s])) continue;
    const val slot = slots[s];
    zelvik_set_record& record = sets.slots[s];
    for (int i = 0; i < ZELVIK_FIELDS; ++i) {
      const zelvik_field* f = zelvik_field_info(id_of(i));
      if (f == nullptr || f->source != ZELVIK_SET_FILE) continue;
      const val values = slot[f->key];
      if (!is_array(values)) continue;
      const int n = values["length"].as<int>();
      int32_t* const target = values_of(record, *f);
      if (!f->pairs) {
        for (int k = 0; k < f->values && k < n; ++k) target[k] = i32_in(values[k]);
      } else {
        record.nb_objets = std::min(n, f->values);
        for (int k = 0; k < record.nb_objets; ++k) {
          const val item = values[k];
          if (!is_object(item)) continue;
          target[2 * k] = i32_in(item["id"]);
          target[2 * k + 1] = i32_in(item["qty"]);
        }
      }
    }
  }
}

val details_out(const zelvik_details& details) {
  zelvik_quest_record record = details.record;
  val out = val::object();
  out.set("written", details.written);
  for (int i = 0; i < ZELVIK_FIELDS; ++i) {
    const zelvik_field* f = zelvik_field_info(id_of(i));
    if (f == nullptr || f->source != ZELVIK_DETAILS_FILE) continue;
    if (is_text(*f)) {
      out.set(f->key, bytes_of(reinterpret_cast<const char*>(bytes_in_record(record, *f)), f->record_bytes));
    } else if (f->rule == ZELVIK_HEXADECIMAL) {
      out.set(f->key, number_in(record, *f));
    } else {
      out.set(f->key, static_cast<int32_t>(number_in(record, *f)));
    }
  }
  return out;
}

void details_in(const val& v, zelvik_details& details) {
  std::memset(&details, 0, sizeof details);
  if (!is_object(v)) return;
  details.written = u32_in(v["written"]);
  zelvik_quest_record& record = details.record;
  for (int i = 0; i < ZELVIK_FIELDS; ++i) {
    const zelvik_field* f = zelvik_field_info(id_of(i));
    if (f == nullptr || f->source != ZELVIK_DETAILS_FILE) continue;
    const val value = v[f->key];
    if (is_text(*f)) {
      std::string bytes;
      if (bytes_in(value, bytes)) std::memcpy(bytes_in_record(record, *f), bytes.data(), std::min(f->record_bytes, bytes.size()));
    } else {
      set_number_in(record, *f, u32_in(value));
    }
  }
}

// --- Diagnostics ------------------------------------------------------

// What one call has to say: the lines zelvik prints for it (the core's
// printer, its cap and summary included), the first warnings for the
// page's list with the count of all of them, and the skipped slots.
struct diagnostics {
  std::string name;
  zelvik_printer* printer;
  zelvik_report report;
  std::vector<std::string> lines;
  std::vector<std::pair<long long, std::string>> warnings;
  long long warning_count = 0;
  std::vector<int> skipped;

  // Every file under the one name. Throws std::bad_alloc when memory runs
  // out.
  explicit diagnostics(std::string file_name) : name(std::move(file_name)) {
    const char* const names[3] = {name.c_str(), name.c_str(), name.c_str()};
    printer = zelvik_printer_create(names, &diagnostics::print, this);
    if (printer == nullptr) throw std::bad_alloc();
    report.sink = &diagnostics::sink;
    report.context = this;
    report.texts_wanted = kKeptWarnings;  // the rest are counted, not formatted
  }
  ~diagnostics() { zelvik_printer_destroy(printer); }
  diagnostics(const diagnostics&) = delete;
  diagnostics& operator=(const diagnostics&) = delete;

  static void print(void* context, int, const char* text, size_t size) {
    static_cast<diagnostics*>(context)->lines.emplace_back(text, size);
  }
  static void sink(void* context, const zelvik_diagnostic* d) {
    diagnostics& self = *static_cast<diagnostics*>(context);
    if (d->kind == ZELVIK_SKIPPED_SLOT) {
      self.skipped.push_back(d->slot);
    } else {
      if (self.warnings.size() < kKeptWarnings) self.warnings.emplace_back(d->line, std::string(d->text, d->text_size));
      ++self.warning_count;
    }
    zelvik_print_diagnostic(self.printer, d);
  }

  // Ends the printing and puts everything into `out`.
  void finish(val& out) {
    zelvik_print_end(printer);
    val l = val::array();
    for (const std::string& line : lines) l.call<void>("push", text_of(line));
    val w = val::array();
    for (const auto& [line, text] : warnings) {
      val one = val::object();
      one.set("line", static_cast<double>(line));
      one.set("text", text_of(text));
      w.call<void>("push", one);
    }
    val s = val::array();
    for (int slot : skipped) s.call<void>("push", slot);
    out.set("lines", l);
    out.set("warnings", w);
    out.set("warningCount", static_cast<double>(warning_count));
    out.set("skipped", s);
  }
};

// What each way a run ends means, in English: the command line speaks
// French, the page English. Empty where the message is English already.
const char* english_of(outcome o) {
  switch (o) {
    case outcome::done: return "";
    case outcome::missing_arguments: return "Arguments are missing: zelvik needs the quest file to make, the set file and the details file.";
    case outcome::no_template: return "The template file is missing or cannot be read.";
    case outcome::cannot_create: return "The quest file cannot be created under that name.";
    case outcome::no_set_file: return "The set file is missing or cannot be read.";
    case outcome::no_details_file: return "The details file is missing or cannot be read.";
    case outcome::too_many_sets: return "The set file's first line asks for more than 5 sets; a quest holds at most 5, so nothing is built.";
    case outcome::cannot_write: return "The quest file cannot be written.";
    case outcome::out_of_memory: return "";
    case outcome::quest_too_short: return "";
    case outcome::bad_call: return "";
  }
  return "";
}

// A result's status, and the command line's message for it when it failed
// (about `path`, of `size` bytes); with `always_said`, for success too
// ("Done").
val result(outcome o, zelvik_game game, const std::string& path, long long size = 0, bool always_said = false) {
  val out = val::object();
  out.set("status", val(status_name(o)));
  out.set("ok", o == outcome::done);
  out.set("message", o == outcome::done && !always_said ? val("") : text_of(outcome_message(o, game, path, size)));
  out.set("english", val(english_of(o)));
  return out;
}

val result(zelvik_status status, zelvik_game game, const std::string& path, long long size = 0) {
  return result(outcome_of(status), game, path, size);
}

val out_of_memory() {
  val out = val::object();
  out.set("status", val(status_name(outcome::out_of_memory)));
  out.set("ok", false);
  out.set("message", val(""));
  return out;
}

val bad_call() { return result(ZELVIK_BAD_CALL, ZELVIK_NO_GAME, ""); }

// --- The page's calls -------------------------------------------------

val value_out(const zelvik_value& v) {
  val out = val::object();
  out.set("number", v.number != 0);
  out.set("whole", v.whole != 0);
  out.set("value", static_cast<double>(v.value));
  out.set("stored", static_cast<double>(v.stored));
  out.set("typedBytes", static_cast<double>(v.typed_bytes));
  out.set("keptBytes", static_cast<double>(v.kept_bytes));
  out.set("splitsCharacter", v.splits_character != 0);
  return out;
}

val field_out(const zelvik_field& f) {
  val out = val::object();
  out.set("key", val(f.key));
  out.set("keyword", val(f.keyword));
  out.set("name", val(f.name));
  out.set("source", val(f.source == ZELVIK_SET_FILE ? "sets" : "details"));
  out.set("rule", val(rule_name(f.rule)));
  out.set("values", f.values);
  out.set("firstValueBytes", f.first_value_bytes);
  out.set("valueBytes", f.value_bytes);
  out.set("places", f.places);
  // How the page lays the field out: a row of values, pairs of an item
  // and its quantity, or one value.
  out.set("shape", val(f.pairs ? "pairs" : f.source == ZELVIK_SET_FILE ? "values" : "single"));
  val limit = val::array();
  val stored = val::array();
  for (int g = 0; g < ZELVIK_GAMES; ++g) {
    limit.call<void>("push", static_cast<double>(f.text_limit[g]));
    stored.call<void>("push", static_cast<double>(f.stored_bytes[g]));
  }
  out.set("textLimit", limit);
  out.set("storedBytes", stored);
  return out;
}

// The games, the field table, the record sizes, and records of nothing.
val info() {
  val games = val::array();
  for (int g = 0; g < ZELVIK_GAMES; ++g) {
    const zelvik_game id = static_cast<zelvik_game>(g);
    val game = val::object();
    game.set("id", g);
    game.set("option", val(std::string(1, zelvik_game_option(id))));
    game.set("name", val(zelvik_game_name(id)));
    // The banner as the line the command line prints.
    game.set("banner", text_of(std::string(game_banner(id)) + "\n"));
    game.set("templatePath", val(game_template_path(id)));
    game.set("questSize", static_cast<double>(zelvik_quest_size(id)));
    games.call<void>("push", game);
  }
  val fields = val::array();
  for (int i = 0; i < ZELVIK_FIELDS; ++i) {
    if (const zelvik_field* f = zelvik_field_info(id_of(i))) fields.call<void>("push", field_out(*f));
  }
  zelvik_sets sets;
  zelvik_details details;
  std::memset(&sets, 0, sizeof sets);
  std::memset(&details, 0, sizeof details);
  val blank = val::object();
  blank.set("sets", sets_out(sets));
  blank.set("details", details_out(details));
  val out = val::object();
  out.set("games", games);
  out.set("fields", fields);
  out.set("slots", ZELVIK_SLOTS);
  out.set("maxItems", ZELVIK_MAX_ITEMS);
  out.set("warningsShown", ZELVIK_WARNINGS_SHOWN);
  out.set("warningsKept", static_cast<double>(kKeptWarnings));
  out.set("blank", blank);
  return out;
}

// Runs a body that may run out of memory; the module stays usable after.
template <class Body>
val guarded(Body body) {
  try {
    return body();
  } catch (const std::bad_alloc&) {
    return out_of_memory();
  }
}

// A text input pulled a slice at a time from the page's bytes (a
// Uint8Array) or, in the worker, from a file too large for the page to read
// (a File, read with FileReaderSync), so that an input of any size passes
// through the core's fixed buffer and is never held whole in the module.
struct pulled_input {
  val source = val::undefined();
  double offset = 0;
  double size = 0;
  bool file = false;
  zelvik_input input{};

  // False for anything that is not bytes.
  bool begin(const val& from) {
    if (from.instanceof(val::global("Uint8Array"))) {
      size = from["length"].as<double>();
    } else if (!val::global("FileReaderSync").isUndefined() && from.instanceof(val::global("Blob"))) {
      file = true;
      size = from["size"].as<double>();
    } else {
      return false;
    }
    source = from;
    input.read = &pulled_input::read;
    input.context = this;
    return true;
  }

  static long long read(void* context, char* buffer, size_t room) {
    pulled_input& in = *static_cast<pulled_input*>(context);
    const double n = std::min(static_cast<double>(room), in.size - in.offset);
    if (n <= 0) return 0;
    const val part = in.file ? val::global("Uint8Array").new_(val::global("FileReaderSync").new_().call<val>(
                                   "readAsArrayBuffer", in.source.call<val>("slice", in.offset, in.offset + n)))
                             : in.source.call<val>("subarray", in.offset, in.offset + n);
    const size_t got = part["length"].as<size_t>();
    if (got != static_cast<size_t>(n)) return -1;  // the file changed on the disk meanwhile
    val(emscripten::typed_memory_view(got, reinterpret_cast<unsigned char*>(buffer))).call<void>("set", part);
    in.offset += n;
    return static_cast<long long>(got);
  }
};

val read_sets(val bytes, std::string name) {
  return guarded([&] {
    pulled_input text;
    if (!text.begin(bytes)) return bad_call();
    const zelvik_input& in = text.input;
    zelvik_sets sets;
    diagnostics d(name);
    const zelvik_status status = zelvik_read_sets(&in, &sets, &d.report);
    val out = result(status, ZELVIK_NO_GAME, name);
    if (status == ZELVIK_OK) out.set("sets", sets_out(sets));
    d.finish(out);
    return out;
  });
}

val read_details(val bytes, std::string name) {
  return guarded([&] {
    pulled_input text;
    if (!text.begin(bytes)) return bad_call();
    const zelvik_input& in = text.input;
    zelvik_details details;
    diagnostics d(name);
    const zelvik_status status = zelvik_read_details(&in, &details, &d.report);
    val out = result(status, ZELVIK_NO_GAME, name);
    if (status == ZELVIK_OK) out.set("details", details_out(details));
    d.finish(out);
    return out;
  });
}

// A quest file read back into records, with the chosen game's layout.
val decode(int game, val bytes, std::string name) {
  return guarded([&] {
    std::string quest;
    if (!bytes_in(bytes, quest)) return bad_call();
    zelvik_sets sets;
    zelvik_details details;
    diagnostics d(name);
    const zelvik_game g = game_of(game);
    const zelvik_status status = zelvik_decode(g, reinterpret_cast<const unsigned char*>(quest.data()), quest.size(),
                                               &sets, &details, &d.report);
    val out = result(status, g, name, static_cast<long long>(quest.size()));
    if (status == ZELVIK_OK) {
      out.set("sets", sets_out(sets));
      out.set("details", details_out(details));
    }
    d.finish(out);
    return out;
  });
}

// A text of the core's writers, with what they could not write.
template <class Records, class In, class Write>
val written_text(const val& value, const std::string& name, size_t capacity, In in, Write write) {
  return guarded([&] {
    Records records;
    in(value, records);
    std::string text(capacity, '\0');
    size_t size = 0;
    diagnostics d(name);
    const zelvik_status status = write(&records, text.data(), text.size(), &size, &d.report);
    val out = result(status, ZELVIK_NO_GAME, name);
    out.set("text", bytes_of(text.data(), status == ZELVIK_OK ? std::min(size, text.size()) : 0));
    d.finish(out);
    return out;
  });
}

// The slots, from 0, of a number's bits (1 << slot).
val slots_of(unsigned bits) {
  val out = val::array();
  for (int slot = 0; slot < ZELVIK_SLOTS; ++slot) {
    if (bits & (1u << slot)) out.call<void>("push", slot);
  }
  return out;
}

// The set file, with the slots it gives a line that is no block
// (`unusedSlots`): zelvik warns of each and skips it.
val write_sets(val sets_value, std::string name) {
  val out = written_text<zelvik_sets>(sets_value, name, ZELVIK_SET_TEXT_MAX, sets_in, zelvik_write_sets);
  if (out["ok"].as<bool>()) {
    return guarded([&] {
      auto sets = std::make_unique<zelvik_sets>();
      sets_in(sets_value, *sets);
      unsigned skipped = 0;
      zelvik_skipped_slots(sets.get(), &skipped);
      out.set("unusedSlots", slots_of(skipped));
      return out;
    });
  }
  return out;
}

val write_details(val details_value, std::string name) {
  return written_text<zelvik_details>(details_value, name, ZELVIK_DETAILS_TEXT_MAX, details_in, zelvik_write_details);
}

bool field_of_key(const std::string& key, zelvik_field_id* id) {
  for (int i = 0; i < ZELVIK_FIELDS; ++i) {
    const zelvik_field* f = zelvik_field_info(id_of(i));
    if (f != nullptr && key == f->key) {
      *id = f->id;
      return true;
    }
  }
  return false;
}

// How a typed value was read: all of it a number (blanks around it
// aside), a number and then other text, no number at all (0 is stored), or
// a text.
const char* how_read(const zelvik_field& f, const zelvik_value& v) {
  if (f.rule == ZELVIK_LINE || f.rule == ZELVIK_TEXT) return "TEXT";
  if (!v.number) return "NOT_A_NUMBER";
  return v.whole ? "NUMBER" : "NUMBER_THEN_TEXT";
}

// A value typed into the form, read as its text would give it and stored
// into the records: the records that come back, and what was read.
val set_value(val records, std::string key, int slot, int position, val typed) {
  return guarded([&] {
    zelvik_field_id id;
    std::string bytes;
    if (!field_of_key(key, &id) || !is_object(records) || !bytes_in(typed, bytes)) return bad_call();
    zelvik_sets sets;
    zelvik_details details;
    sets_in(records["sets"], sets);
    details_in(records["details"], details);
    zelvik_value value{};
    const zelvik_status status = zelvik_set_value(&sets, &details, id, slot, position, bytes.data(), bytes.size(), &value);
    val out = result(status, ZELVIK_NO_GAME, "");
    if (status == ZELVIK_OK) {
      val changed = val::object();
      changed.set("sets", sets_out(sets));
      changed.set("details", details_out(details));
      out.set("records", changed);
      val v = value_out(value);
      v.set("read", val(how_read(*zelvik_field_info(id), value)));
      v.set("typed", text_of(bytes));
      out.set("value", v);
    }
    return out;
  });
}

// --- What a build keeps of the template --------------------------------

// The template's sets from the page (its records read back), or none.
bool template_sets_in(const val& v, zelvik_sets& sets) {
  if (v.isNull() || v.isUndefined()) return false;
  sets_in(v, sets);
  return true;
}

val items_out(const zelvik_set_record& r) {
  val items = val::array();
  const int n = std::clamp<int32_t>(r.nb_objets, 0, ZELVIK_MAX_ITEMS);
  for (int k = 0; k < n; ++k) {
    val item = val::object();
    item.set("id", r.objets[k].id);
    item.set("qty", r.objets[k].qty);
    items.call<void>("push", item);
  }
  return items;
}

// For each slot, the template's pairs a build keeps past the set's own:
// their places, from `from` to one before `end`, and the pairs there.
val kept_items(val sets_value, val template_value) {
  return guarded([&] {
    auto sets = std::make_unique<std::pair<zelvik_sets, zelvik_sets>>();
    sets_in(sets_value, sets->first);
    const bool known = template_sets_in(template_value, sets->second);
    val slots = val::array();
    zelvik_status status = ZELVIK_OK;
    for (int slot = 0; slot < ZELVIK_SLOTS && status == ZELVIK_OK; ++slot) {
      int from = 0, end = 0;
      status = zelvik_kept_items(&sets->first, known ? &sets->second : nullptr, slot, &from, &end);
      val pairs = val::array();
      for (int k = from; k < end; ++k) {
        val pair = val::object();
        pair.set("place", k);
        pair.set("id", sets->second.slots[slot].objets[k].id);
        pair.set("qty", sets->second.slots[slot].objets[k].qty);
        pairs.call<void>("push", pair);
      }
      val one = val::object();
      one.set("from", from);
      one.set("end", end);
      one.set("pairs", pairs);
      slots.call<void>("push", one);
    }
    val out = result(status, ZELVIK_NO_GAME, "");
    if (status == ZELVIK_OK) out.set("slots", slots);
    return out;
  });
}

// The items of a slot after an edit of the core's (a pair removed, the
// template's pairs zeroed), as the page keeps them.
template <class Edit>
val edited_items(const val& sets_value, int slot, const val& template_value, Edit edit) {
  return guarded([&] {
    auto sets = std::make_unique<std::pair<zelvik_sets, zelvik_sets>>();
    sets_in(sets_value, sets->first);
    const bool known = template_sets_in(template_value, sets->second);
    const zelvik_status status = edit(&sets->first, known ? &sets->second : nullptr);
    val out = result(status, ZELVIK_NO_GAME, "");
    if (status == ZELVIK_OK) out.set("items", items_out(sets->first.slots[slot]));
    return out;
  });
}

val remove_item(val sets_value, int slot, int index, val template_value) {
  return edited_items(sets_value, slot, template_value, [&](zelvik_sets* s, const zelvik_sets* t) {
    return zelvik_remove_item(s, t, slot, index);
  });
}

val zero_kept_items(val sets_value, int slot, val template_value) {
  return edited_items(sets_value, slot, template_value, [&](zelvik_sets* s, const zelvik_sets* t) {
    return zelvik_zero_kept_items(s, t, slot);
  });
}

// The form's text of one value, with what the quest will hold.
val value_of(const zelvik_sets& sets, const zelvik_details& details, zelvik_field_id id, int slot, int position,
             zelvik_status* status) {
  char text[1024];
  size_t size = 0;
  zelvik_value value{};
  *status = zelvik_get_value(&sets, &details, id, slot, position, text, sizeof text, &size, &value);
  val out = value_out(value);
  out.set("text", *status == ZELVIK_OK ? text_of(text, std::min(size, sizeof text)) : val(""));
  return out;
}

val get_value(val records, std::string key, int slot, int position) {
  return guarded([&] {
    zelvik_field_id id;
    if (!field_of_key(key, &id) || !is_object(records)) return bad_call();
    zelvik_sets sets;
    zelvik_details details;
    sets_in(records["sets"], sets);
    details_in(records["details"], details);
    zelvik_status status;
    val v = value_of(sets, details, id, slot, position, &status);
    val out = result(status, ZELVIK_NO_GAME, "");
    if (status == ZELVIK_OK) out.set("value", v);
    return out;
  });
}

// A value of another quest's records taken into the page's: the bytes its
// form shows there, stored as if typed, so that it builds what the other
// quest holds. The records that come back, and what was read.
val take_value(val records, val from, std::string key, int slot, int position) {
  return guarded([&] {
    zelvik_field_id id;
    if (!field_of_key(key, &id) || !is_object(records) || !is_object(from)) return bad_call();
    auto r = std::make_unique<std::pair<zelvik_sets, zelvik_details>>();
    auto other = std::make_unique<std::pair<zelvik_sets, zelvik_details>>();
    sets_in(records["sets"], r->first);
    details_in(records["details"], r->second);
    sets_in(from["sets"], other->first);
    details_in(from["details"], other->second);
    std::string text(1024, '\0');
    size_t size = 0;
    zelvik_value value{};
    zelvik_status status = zelvik_get_value(&other->first, &other->second, id, slot, position, text.data(), text.size(), &size, &value);
    if (status == ZELVIK_OK) {
      status = zelvik_set_value(&r->first, &r->second, id, slot, position, text.data(), std::min(size, text.size()), &value);
    }
    val out = result(status, ZELVIK_NO_GAME, "");
    if (status == ZELVIK_OK) {
      val changed = val::object();
      changed.set("sets", sets_out(r->first));
      changed.set("details", details_out(r->second));
      out.set("records", changed);
      out.set("value", value_out(value));
    }
    return out;
  });
}

// Every value the forms show, in one call: for the sets, by slot and
// field key (an item pair as [item, quantity]); for the details, by key.
val form_values(val records) {
  return guarded([&] {
    if (!is_object(records)) return bad_call();
    zelvik_sets sets;
    zelvik_details details;
    sets_in(records["sets"], sets);
    details_in(records["details"], details);
    zelvik_status status = ZELVIK_OK;
    val slots = val::array();
    for (int s = 0; s < ZELVIK_SLOTS; ++s) {
      val slot = val::object();
      for (int i = 0; i < ZELVIK_FIELDS; ++i) {
        const zelvik_field* f = zelvik_field_info(id_of(i));
        if (f == nullptr || f->source != ZELVIK_SET_FILE) continue;
        val values = val::array();
        const bool pairs = f->pairs != 0;
        const int n = pairs ? std::clamp<int32_t>(sets.slots[s].nb_objets, 0, f->values) : f->values;
        for (int k = 0; k < n && status == ZELVIK_OK; ++k) {
          if (pairs) {
            val pair = val::array();
            pair.call<void>("push", value_of(sets, details, f->id, s, 2 * k, &status));
            pair.call<void>("push", value_of(sets, details, f->id, s, 2 * k + 1, &status));
            values.call<void>("push", pair);
          } else {
            values.call<void>("push", value_of(sets, details, f->id, s, k, &status));
          }
        }
        slot.set(f->key, values);
      }
      slots.call<void>("push", slot);
    }
    val fields = val::object();
    for (int i = 0; i < ZELVIK_FIELDS && status == ZELVIK_OK; ++i) {
      const zelvik_field* f = zelvik_field_info(id_of(i));
      if (f == nullptr || f->source != ZELVIK_DETAILS_FILE) continue;
      fields.set(f->key, value_of(sets, details, f->id, 0, 0, &status));
    }
    val out = result(status, ZELVIK_NO_GAME, "");
    if (status == ZELVIK_OK) {
      out.set("sets", slots);
      out.set("details", fields);
    }
    return out;
  });
}

// A template from the page, null for none, as the bytes a build starts
// from: its first zelvik_quest_size bytes, zero-padded. False for anything
// else.
bool template_in(const val& v, zelvik_game game, std::string& head, bool* given) {
  *given = !v.isNull() && !v.isUndefined();
  head.assign(zelvik_quest_size(game), '\0');
  if (!*given) return true;
  if (!v.instanceof(val::global("Uint8Array"))) return false;
  std::string bytes;
  const size_t n = std::min(head.size(), v["length"].as<size_t>());
  if (!bytes_in(v.call<val>("subarray", 0, static_cast<double>(n)), bytes)) return false;
  head.replace(0, bytes.size(), bytes);
  return true;
}

// The two texts of records, as the one reading writes them, into `out`.
zelvik_status texts_out(const zelvik_sets& sets, const zelvik_details& details, diagnostics& d, val& out,
                        std::string& set_text, std::string& details_text) {
  set_text.assign(ZELVIK_SET_TEXT_MAX, '\0');
  details_text.assign(ZELVIK_DETAILS_TEXT_MAX, '\0');
  size_t set_size = 0, details_size = 0;
  const zelvik_status status = zelvik_write_texts(&sets, &details, set_text.data(), set_text.size(), &set_size,
                                                  details_text.data(), details_text.size(), &details_size, &d.report);
  set_text.resize(status == ZELVIK_OK ? set_size : 0);
  details_text.resize(status == ZELVIK_OK ? details_size : 0);
  if (status == ZELVIK_OK) {
    out.set("sets", bytes_of(set_text.data(), set_text.size()));
    out.set("details", bytes_of(details_text.data(), details_text.size()));
  }
  return status;
}

// A result that carries texts: the status of `r`, and on success the
// records under `key`; on a failure the texts made so far are taken away.
void texts_result(val& out, const val& r, const char* key, const zelvik_sets& sets, const zelvik_details& details) {
  for (const char* field : {"status", "ok", "message", "english"}) out.set(field, r[field]);
  if (r["ok"].as<bool>()) {
    val records = val::object();
    records.set("sets", sets_out(sets));
    records.set("details", details_out(details));
    out.set(key, records);
  } else {
    out.delete_("sets");
    out.delete_("details");
  }
}

// The one reading of a quest, as zelvik-dump reads it: the quest's records
// (its item pairs as far as the texts give them, for the template), the
// two texts, and what the texts cannot give.
val read_quest(int game, val bytes, val template_bytes, std::string name) {
  return guarded([&] {
    const zelvik_game g = game_of(game);
    std::string quest, head;
    bool has_template = false;
    if (g == ZELVIK_NO_GAME || !bytes.instanceof(val::global("Uint8Array")) || !bytes_in(bytes, quest) ||
        !template_in(template_bytes, g, head, &has_template)) {
      return bad_call();
    }
    auto records = std::make_unique<std::pair<zelvik_sets, zelvik_details>>();
    diagnostics d(name);
    zelvik_status status = zelvik_read_quest(
        g, reinterpret_cast<const unsigned char*>(quest.data()), quest.size(),
        has_template ? reinterpret_cast<const unsigned char*>(head.data()) : nullptr, has_template ? head.size() : 0,
        &records->first, &records->second, &d.report);
    val out = val::object();
    std::string set_text, details_text;
    if (status == ZELVIK_OK) status = texts_out(records->first, records->second, d, out, set_text, details_text);
    texts_result(out, result(status, g, name, static_cast<long long>(quest.size())), "records", records->first,
                 records->second);
    d.finish(out);
    return out;
  });
}

// What the texts of the page's records give: the texts, as the one reading
// writes them, what they cannot give, the records they read back into,
// and each value that zelvik builds from them otherwise than the page
// builds from the records, both onto the template.
val texts_of(int game, val records, val template_bytes, std::string name) {
  return guarded([&] {
    const zelvik_game g = game_of(game);
    std::string head;
    bool has_template = false;
    if (g == ZELVIK_NO_GAME || !is_object(records) || !template_in(template_bytes, g, head, &has_template)) {
      return bad_call();
    }
    struct all {
      zelvik_sets sets, given_sets;
      zelvik_details details, given_details;
    };
    auto r = std::make_unique<all>();
    sets_in(records["sets"], r->sets);
    details_in(records["details"], r->details);
    diagnostics d(name);
    val out = val::object();
    std::string set_text, details_text;
    zelvik_status status = texts_out(r->sets, r->details, d, out, set_text, details_text);
    struct found {
      std::vector<std::pair<zelvik_field_id, std::pair<int, int>>> places;
    } differing;
    if (status == ZELVIK_OK) {
      status = zelvik_text_differences(
          g, &r->sets, &r->details, set_text.data(), set_text.size(), details_text.data(), details_text.size(),
          has_template ? reinterpret_cast<const unsigned char*>(head.data()) : nullptr, has_template ? head.size() : 0,
          &r->given_sets, &r->given_details,
          [](void* context, zelvik_field_id id, int slot, int position) {
            static_cast<found*>(context)->places.push_back({id, {slot, position}});
          },
          &differing, nullptr);
    }
    val differences = val::array();
    for (const auto& [id, at] : differing.places) {
      if (status != ZELVIK_OK) break;
      const zelvik_field& f = *zelvik_field_info(id);
      val one = val::object();
      one.set("key", val(f.key));
      one.set("name", val(f.name));
      one.set("slot", at.first);
      one.set("position", at.second);
      one.set("quest", value_of(r->sets, r->details, id, at.first, at.second, &status));
      if (status == ZELVIK_OK) one.set("text", value_of(r->given_sets, r->given_details, id, at.first, at.second, &status));
      differences.call<void>("push", one);
    }
    texts_result(out, result(status, g, name), "given", r->given_sets, r->given_details);
    if (status == ZELVIK_OK) out.set("differences", differences);
    d.finish(out);
    return out;
  });
}

// The whole quest file the records make over the template: its head built
// by the core, the rest the template's; a template shorter than a quest
// grows with zero bytes. The message is the command line's, "Done" too.
val build(int game, val template_bytes, val records, std::string quest_name) {
  return guarded([&] {
    const zelvik_game g = game_of(game);
    if (g == ZELVIK_NO_GAME || !is_object(records) || !template_bytes.instanceof(val::global("Uint8Array"))) {
      return bad_call();
    }
    // Only the template's first bytes come into the module, for the core
    // to build the head over; the rest of the template is copied from the
    // page's bytes after it, into the page's result.
    const size_t template_size = template_bytes["length"].as<size_t>();
    std::string quest;
    if (!bytes_in(template_bytes.call<val>("subarray", 0, static_cast<double>(zelvik_quest_size(g))), quest)) {
      return bad_call();
    }
    zelvik_sets sets;
    zelvik_details details;
    sets_in(records["sets"], sets);
    details_in(records["details"], details);
    std::string head(zelvik_quest_size(g), '\0');
    size_t head_size = 0;
    const zelvik_status status =
        zelvik_build_records(g, reinterpret_cast<const unsigned char*>(quest.data()), quest.size(), &sets, &details,
                             reinterpret_cast<unsigned char*>(head.data()), head.size(), &head_size);
    val out = result(outcome_of(status), g, quest_name, 0, true);
    if (status == ZELVIK_OK) {
      const size_t tail = template_size > head_size ? template_size - head_size : 0;
      val whole = val::global("Uint8Array").new_(static_cast<double>(head_size + tail));
      whole.call<void>("set", bytes_of(head.data(), head_size));
      if (tail > 0) whole.call<void>("set", template_bytes.call<val>("subarray", static_cast<double>(head_size)), static_cast<double>(head_size));
      out.set("quest", whole);
    }
    return out;
  });
}

// The command line's message for a status given by name.
val message(std::string status_text, int game, std::string path, double size) {
  return guarded([&] {
    outcome o;
    if (!outcome_of_name(status_text, &o)) return bad_call();
    return result(o, game_of(game), path, static_cast<long long>(size), true);
  });
}

}  // namespace
EMSCRIPTEN_BINDINGS(zelvik) {
  emscripten::function("info", &info);
  emscripten::function("readSets", &read_sets);
  emscripten::function("readDetails", &read_details);
  emscripten::function("decode", &decode);
  emscripten::function("readQuest", &read_quest);
  emscripten::function("textsOf", &texts_of);
  emscripten::function("writeSets", &write_sets);
  emscripten::function("writeDetails", &write_details);
  emscripten::function("setValue", &set_value);
  emscripten::function("getValue", &get_value);
  emscripten::function("takeValue", &take_value);
  emscripten::function("formValues", &form_values);
  emscripten::function("keptItems", &kept_items);
  emscripten::function("removeItem", &remove_item);
  emscripten::function("zeroKeptItems", &zero_kept_items);
  emscripten::function("build", &build);
  emscripten::function("message", &message);
}
