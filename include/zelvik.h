/* The zelvik core as a C library, the one contract between the core and
 * its callers (the command line and the browser editor). It holds two
 * things:
 *
 * - the codec: a set file is read into five slot records and a details
 *   file into a details record; a quest file is built from records over
 *   its template, and read back into them; records are written out as the
 *   two texts; what the core has to say about its inputs comes back as
 *   diagnostics, which a printer lays out as the command line prints them;
 * - the editor's calls: a table of every field, the reading of a value
 *   typed into a form and the value a form shows, the values two quests
 *   store otherwise, and the rules by which a build keeps the template's
 *   item pairs.
 *
 * What a program says and returns (its messages, exit statuses, banners,
 * the paths where it finds the templates) is the program's own, not the
 * core's.
 *
 * Conventions, the same for every call:
 * - The core opens no file, prints nothing and keeps no state between
 *   calls; the caller owns every buffer and record.
 * - A call that can fail returns a zelvik_status. Running out of memory is
 *   returned as ZELVIK_OUT_OF_MEMORY, never thrown; a missing pointer, an
 *   unknown game, field, slot or position is ZELVIK_BAD_CALL.
 * - A call that writes bytes into a caller's buffer takes three
 *   parameters: the buffer, its `capacity` in bytes, and `size`, where the
 *   bytes of the whole result go. It writes no byte past `capacity`. When
 *   the result needs more than `capacity`, `size` still takes what it
 *   needs, the buffer is left as it was, and the call returns
 *   ZELVIK_BAD_CALL; a buffer of `size` bytes then takes it.
 * - Texts passed in are bytes and a count, never 0-terminated; texts given
 *   out are bytes and a count too.
 * - What the core has to say about its inputs comes back as diagnostics
 *   through the caller's report, uncapped and in reading order.
 * - A zelvik_printer is a handle: made by zelvik_printer_create, used
 *   through its calls, freed by zelvik_printer_destroy; its inside is the
 *   core's. */
#ifndef ZELVIK_H_
#define ZELVIK_H_

#include <stddef.h>
#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

typedef enum zelvik_game {
  ZELVIK_NO_GAME = -1,
  ZELVIK_MHP3RD = 0, /* option -3 */
  ZELVIK_MHFU = 1,   /* option -U */
} zelvik_game;

/* The games are 0 to ZELVIK_GAMES - 1. */
#define ZELVIK_GAMES 2

/* What a call of the core gives. */
typedef enum zelvik_status {
  ZELVIK_OK = 0,
  ZELVIK_NO_SET_FILE,     /* the set file's input cannot be read */
  ZELVIK_NO_DETAILS_FILE, /* the details file's input cannot be read */
  ZELVIK_TOO_MANY_SETS,   /* the set count is above 5 */
  ZELVIK_OUT_OF_MEMORY,
  ZELVIK_QUEST_TOO_SHORT, /* a quest to read back is too short for its game */
  ZELVIK_BAD_CALL,        /* an unknown game or field, a missing or too small buffer */
} zelvik_status;

/* Where a diagnostic comes from, and what it is. */
typedef enum zelvik_source {
  ZELVIK_SET_FILE = 0,
  ZELVIK_DETAILS_FILE = 1,
  ZELVIK_QUEST_FILE = 2,
} zelvik_source;

typedef enum zelvik_kind {
  ZELVIK_WARNING = 0,      /* something the file says is not what it means */
  ZELVIK_SKIPPED_SLOT = 1, /* a set block is missing: the command line's "No Set N" */
} zelvik_kind;

typedef struct zelvik_diagnostic {
  zelvik_source source;
  zelvik_kind kind;
  long long line; /* from 1; 0 where a quest file has no lines */
  int slot;       /* 0 to 4 for a skipped slot, else -1 */
  const char* text; /* what is wrong, without the file name; not 0-terminated */
  size_t text_size;
} zelvik_diagnostic;

/* Receives every diagnostic of a call, as it is found; the text lives only
 * for the length of the call. A null sink drops them. With `texts_wanted`
 * above 0, the warnings of a text input past that many reach the sink
 * without their text (a null `text`), to be counted: the core spends
 * nothing on saying what no one will show. */
typedef struct zelvik_report {
  void (*sink)(void* context, const zelvik_diagnostic* diagnostic);
  void* context;
  long long texts_wanted;
} zelvik_report;

/* A text input: `size` bytes at `data`, or, when `read` is set, the bytes
 * that `read` gives, up to `size` at a time: their count, 0 at the end,
 * -1 when the input cannot be read (the run then fails with that file's
 * status). */
typedef struct zelvik_input {
  const char* data;
  size_t size;
  long long (*read)(void* context, char* buffer, size_t size);
  void* context;
} zelvik_input;

/* --- Games ------------------------------------------------------------ */

/* The game an option letter chooses ('3', 'U'); ZELVIK_NO_GAME for any
 * other letter. */
zelvik_game zelvik_game_for_option(char option);
/* A game's option letter; 0 for an unknown game. */
char zelvik_game_option(zelvik_game game);
/* The game's name ("MHP3rd", "MHFU"); null for an unknown game. */
const char* zelvik_game_name(zelvik_game game);

/* The bytes a quest of `game` takes: one past the highest byte that a
 * build writes and a read-back reads (2125 for MHP3rd, 3101 for MHFU); 0
 * for an unknown game. */
size_t zelvik_quest_size(zelvik_game game);

/* --- Records ---------------------------------------------------------- */

#define ZELVIK_SLOTS 5
#define ZELVIK_MAX_ITEMS 20

typedef struct zelvik_item {
  int32_t id;
  int32_t qty;
} zelvik_item;

/* One equipment set, every value as the set file gives it (a build stores
 * each cut to its bytes): five armour pieces of five values, the weapon's
 * six, and the first nb_objets of the item pairs (0 to 20). */
typedef struct zelvik_set_record {
  int32_t torse[5];
  int32_t gants[5];
  int32_t taille[5];
  int32_t jambes[5];
  int32_t casque[5];
  int32_t arme[6];
  zelvik_item objets[ZELVIK_MAX_ITEMS];
  int32_t nb_objets;
} zelvik_set_record;

/* The quest details as a build stores them: the monster number, the time
 * as 1800 times the minutes (low 32 bits), the stars, and each text as the
 * bytes a build writes, terminator and every byte after it included. */
typedef struct zelvik_quest_record {
  uint32_t monstre;
  char title[32];
  int32_t temps;
  char win[34];
  char fail[30];
  char pmonstre[18];
  char client[18];
  char description[250];
  int32_t etoiles;
} zelvik_quest_record;

/* The five slots of a set file, and which of them it gave a block for: a
 * build writes only those, the others keep the template's bytes. */
typedef struct zelvik_sets {
  int found[ZELVIK_SLOTS];
  zelvik_set_record slots[ZELVIK_SLOTS];
} zelvik_sets;

/* The quest details, and which fields the details file gave a value
 * (bit 1 << zelvik_field_id). A build writes every field, given or not. */
typedef struct zelvik_details {
  unsigned written;
  zelvik_quest_record record;
} zelvik_details;

/* Reads a set file, or a details file, into records, with the build's
 * readers and their diagnostics. A set count above 5 gives
 * ZELVIK_TOO_MANY_SETS and no slot; an input that cannot be read
 * ZELVIK_NO_SET_FILE or ZELVIK_NO_DETAILS_FILE. */
zelvik_status zelvik_read_sets(const zelvik_input* text, zelvik_sets* sets, const zelvik_report* report);
zelvik_status zelvik_read_details(const zelvik_input* text, zelvik_details* details, const zelvik_report* report);

/* A quest file is put together over its template: its head, the first
 * zelvik_quest_size bytes, is the template's first bytes with the records
 * written over them (a template shorter than that padded with zero bytes),
 * and the template's bytes past the head follow as they are; so the file
 * is as long as the longer of the two.
 *
 * zelvik_build_records makes the head: it takes the template's first
 * bytes, of the `template_size` at `template_bytes` (only those the head
 * holds are read, so a caller may give just them; `head` may be that same
 * buffer), writes the sets found and every details field over them, and
 * puts the head into `head`. Its length, zelvik_quest_size, goes to
 * `size`: the caller writes the template's bytes from there on after it. */
zelvik_status zelvik_build_records(zelvik_game game, const unsigned char* template_bytes, size_t template_size,
                                   const zelvik_sets* sets, const zelvik_details* details, unsigned char* head,
                                   size_t capacity, size_t* size);

/* The same from the two texts: zelvik_read_sets, zelvik_read_details, then
 * zelvik_build_records. On a status other than ZELVIK_OK the head's bytes
 * are unspecified. */
zelvik_status zelvik_build(zelvik_game game, const unsigned char* template_bytes, size_t template_size,
                           const zelvik_input* sets, const zelvik_input* details, unsigned char* head,
                           size_t capacity, size_t* size, const zelvik_report* report);

/* Reads a quest's bytes back into records: every slot found, with all its
 * twenty items, and every details field written, such that
 * zelvik_build_records gives the same head. The four monster bytes are one
 * field; a warning says so when they differ. ZELVIK_QUEST_TOO_SHORT when
 * `size` is below zelvik_quest_size. */
zelvik_status zelvik_decode(zelvik_game game, const unsigned char* quest, size_t size, zelvik_sets* sets,
                            zelvik_details* details, const zelvik_report* report);

/* The largest set file and details file the writers write. */
#define ZELVIK_SET_TEXT_MAX 8192
#define ZELVIK_DETAILS_TEXT_MAX 1024

/* Writes records as a set file, or a details file, that zelvik_read_sets
 * and zelvik_read_details read back into the same records wherever the
 * formats can hold them; where they cannot, the nearest text is written
 * and a warning says so. A buffer of ZELVIK_SET_TEXT_MAX or
 * ZELVIK_DETAILS_TEXT_MAX bytes takes any text. */
zelvik_status zelvik_write_sets(const zelvik_sets* sets, char* text, size_t capacity, size_t* size,
                                const zelvik_report* report);
zelvik_status zelvik_write_details(const zelvik_details* details, char* text, size_t capacity, size_t* size,
                                   const zelvik_report* report);

/* One reading of a quest, for every caller (zelvik-dump and the editor):
 * its records and the two texts that build it again.
 *
 * zelvik_read_quest reads a quest's bytes back into records, as
 * zelvik_decode does, for the template the player will build with: each
 * found slot's last item pairs that are zero in the quest and zero in the
 * template are left out, so the zero pairs that cover the template's items
 * stay. `template_bytes` holds `template_size` bytes (a shorter template
 * than a quest reads as padded with zero bytes, as a build pads it); with
 * none (null and 0) every pair stays, and the records build the same items
 * onto any template, the quest itself included. */
zelvik_status zelvik_read_quest(zelvik_game game, const unsigned char* quest, size_t size,
                                const unsigned char* template_bytes, size_t template_size, zelvik_sets* sets,
                                zelvik_details* details, const zelvik_report* report);

/* Writes records as the set file and the details file that zelvik_build
 * builds the same bytes from, wherever the formats can hold them: the
 * writers' texts, every byte of a text after its terminator included. The
 * warnings say, as the quest file's (with no line), what a text cannot
 * give, in the order of the details file: a time that is no whole number
 * of 1800, a text longer than its keyword gives, a byte written as a
 * blank. Buffers of ZELVIK_SET_TEXT_MAX and ZELVIK_DETAILS_TEXT_MAX bytes
 * take any texts; when one is too small, neither is written. */
zelvik_status zelvik_write_texts(const zelvik_sets* sets, const zelvik_details* details, char* set_text,
                                 size_t set_capacity, size_t* set_size, char* details_text, size_t details_capacity,
                                 size_t* details_size, const zelvik_report* report);

/* zelvik_read_quest, then zelvik_write_texts: the texts of a quest read
 * back, with the warnings of both in that order. */
zelvik_status zelvik_dump(zelvik_game game, const unsigned char* quest, size_t size,
                          const unsigned char* template_bytes, size_t template_size, char* set_text,
                          size_t set_capacity, size_t* set_size, char* details_text, size_t details_capacity,
                          size_t* details_size, const zelvik_report* report);

/* --- Diagnostics as the command line prints them ---------------------- */

/* The way the command line prints the diagnostics of a run: a skipped
 * slot as "No Set N" on standard output; a warning on standard error as
 * "NAME:LINE: warning: TEXT" (a quest file's as "NAME: warning: TEXT"), at
 * most ZELVIK_WARNINGS_SHOWN of one file's, and once a file's diagnostics
 * end, "NAME: warning: N more warning(s) not shown" for the rest. Each line
 * goes, line end included, to the printer's `print` with its stream (1 for
 * standard output, 2 for standard error). */
#define ZELVIK_WARNINGS_SHOWN 50

typedef struct zelvik_printer zelvik_printer;

/* A printer for files named `names[source]` by zelvik_source (the set
 * file, the details file, the quest file; a null name, or null `names`,
 * prints as an empty one), the names copied; null when memory runs out. */
zelvik_printer* zelvik_printer_create(const char* const names[3],
                                      void (*print)(void* context, int stream, const char* text, size_t size),
                                      void* context);
/* Frees a printer (null is no printer). */
void zelvik_printer_destroy(zelvik_printer* printer);
/* Prints one diagnostic (a file's first finishes the file before it). */
void zelvik_print_diagnostic(zelvik_printer* printer, const zelvik_diagnostic* diagnostic);
/* A report whose diagnostics go to zelvik_print_diagnostic; with a null
 * printer, one that drops them. */
zelvik_report zelvik_printer_report(zelvik_printer* printer);
/* After the last diagnostic: finishes the current file. */
void zelvik_print_end(zelvik_printer* printer);

/* --- Fields ----------------------------------------------------------- */

/* Every field of the records: the six pieces and the items of a set, then
 * the details in the order the details file gives them. */
typedef enum zelvik_field_id {
  ZELVIK_TORSE = 0,
  ZELVIK_GANTS,
  ZELVIK_TAILLE,
  ZELVIK_JAMBES,
  ZELVIK_CASQUE,
  ZELVIK_ARME,
  ZELVIK_OBJETS,
  ZELVIK_TITLE,
  ZELVIK_TEMPS,
  ZELVIK_MONSTRE,
  ZELVIK_ETOILES,
  ZELVIK_CLIENT,
  ZELVIK_PMONSTRE,
  ZELVIK_WIN,
  ZELVIK_FAIL,
  ZELVIK_DESCRIPTION,
  ZELVIK_FIELDS
} zelvik_field_id;

/* How a field's value is written in its text and stored in the quest. */
typedef enum zelvik_rule {
  ZELVIK_DECIMAL = 0, /* a decimal number, as "%d" reads it; stored cut to its bytes */
  ZELVIK_HEXADECIMAL, /* a hexadecimal number, as "%x" reads it (0x allowed) */
  ZELVIK_MINUTES,     /* a decimal number of minutes, stored as 1800 times it */
  ZELVIK_LINE,        /* a text of one line */
  ZELVIK_TEXT,        /* a text to the end of the file; CR bytes left out */
} zelvik_rule;

typedef struct zelvik_field {
  zelvik_field_id id;
  zelvik_source source;  /* ZELVIK_SET_FILE or ZELVIK_DETAILS_FILE */
  const char* key;       /* its name in the records: "torse", "title" */
  const char* keyword;   /* as its text writes it: "TORSE:", "TITLE:" */
  const char* name;      /* as the editor names it: "Chest", "Title" */
  zelvik_rule rule;
  /* Values in each slot: 5 for an armour piece, 6 for the weapon, 20 item
   * pairs for the items (their positions: 2 * pair for the item number,
   * 2 * pair + 1 for its quantity); 1 for a details field. */
  int values;
  /* The quest's bytes for each value: the first value's (the weapon's is
   * one byte), the others', and at how many places the quest keeps it
   * (the monster byte, at four). A text's bytes are stored_bytes. */
  int first_value_bytes;
  int value_bytes;
  int places;
  /* For a text: the bytes a text can give it (its limit), and the bytes
   * the quest gives it, in each game. */
  size_t text_limit[ZELVIK_GAMES];
  size_t stored_bytes[ZELVIK_GAMES];
  /* Where the records keep it, and its bytes there: in zelvik_set_record
   * for a set field (its values as int32_t, an item pair as its number then
   * its quantity), in zelvik_quest_record for a details field (a number as
   * 32 bits, a text as its bytes). */
  size_t record_offset;
  size_t record_bytes;
  /* 1 for the items: values in pairs, as many as the set's nb_objets. */
  int pairs;
} zelvik_field;

/* The field `id`; null for any other. */
const zelvik_field* zelvik_field_info(zelvik_field_id id);

/* Where the quest keeps one value: its first byte, for `game`, slot and
 * position (a details field's position is its place, 0 to places - 1); -1
 * when there is no such value. */
long long zelvik_field_offset(zelvik_game game, zelvik_field_id id, int slot, int position);

/* Calls `each` for every value that two quests of `game` store in other
 * bytes: in the order of the field table, slot by slot, position by
 * position (an item pair's number at 2 * pair, its quantity at 2 * pair +
 * 1; a details field at slot 0, position 0, the monster number once
 * whichever of its places differ). Both quests hold at least `size` bytes,
 * `size` at least zelvik_quest_size. `each` may be null; `count`, when not
 * null, takes how many there are. */
zelvik_status zelvik_differences(zelvik_game game, const unsigned char* a, const unsigned char* b, size_t size,
                                 void (*each)(void* context, zelvik_field_id id, int slot, int position),
                                 void* context, long long* count);

/* What the two texts that zelvik_write_texts writes of records give back,
 * against the records themselves, for the editor that saves those texts:
 * `set_text` and `details_text` (set_size and details_size bytes, as
 * zelvik_write_texts wrote them of `sets` and `details`) are read as a
 * build reads them into `given_sets` and `given_details`; then the head
 * that each pair of records builds over the template (null and 0 for none:
 * zero bytes) is compared, and `each` is called for every value that the
 * texts build otherwise than the records, as zelvik_differences names it.
 * `each` may be null; `count`, when not null, takes how many there are.
 * A call refused (ZELVIK_BAD_CALL) reads no text and writes no record. */
zelvik_status zelvik_text_differences(zelvik_game game, const zelvik_sets* sets, const zelvik_details* details,
                                      const char* set_text, size_t set_size, const char* details_text,
                                      size_t details_size, const unsigned char* template_bytes, size_t template_size,
                                      zelvik_sets* given_sets, zelvik_details* given_details,
                                      void (*each)(void* context, zelvik_field_id id, int slot, int position),
                                      void* context, long long* count);

/* --- What a build keeps of the template ------------------------------ */

/* A build writes a given slot's first nb_objets item pairs and leaves the
 * template's bytes after them, so that past the set's own pairs the quest
 * holds the template's; and a set file gives each slot before the last
 * one it gives a line, so that a slot not given before a given one is a
 * line that is no block, which a build warns of and skips ("No Set N"),
 * the template's bytes staying there. The calls below say what follows
 * for the editor's records. `template_sets` is the template read back
 * (zelvik_decode of it); null when the template is not known. An unknown
 * slot or pair: ZELVIK_BAD_CALL, nothing changed. */

/* The template's pairs that a build of `sets` keeps in `slot`: from the
 * set's own count, `from`, to the template's last pair there that is not
 * zero (one past it in `end`). `end` is `from` when the set reaches past
 * that pair, or the template is not known. */
zelvik_status zelvik_kept_items(const zelvik_sets* sets, const zelvik_sets* template_sets, int slot, int* from,
                                int* end);

/* Removes pair `index` of `slot`; the pairs after it move up. Where the
 * template holds a pair that is not zero at the place freed at the end, a
 * zero pair is written there, so that the quest holds neither the removed
 * pair nor a second copy of a moved one. */
zelvik_status zelvik_remove_item(zelvik_sets* sets, const zelvik_sets* template_sets, int slot, int index);

/* Adds zero pairs to `slot` up to the template's last pair there that is
 * not zero (up to ZELVIK_MAX_ITEMS when the template is not known), so
 * that the quest holds none of the template's items past the set's. */
zelvik_status zelvik_zero_kept_items(zelvik_sets* sets, const zelvik_sets* template_sets, int slot);

/* The slots that the set file of `sets` gives a line that is no block, as
 * bits (1 << slot): those not found before the last one found. */
zelvik_status zelvik_skipped_slots(const zelvik_sets* sets, unsigned* slots);

/* A value as a form shows it and as the quest stores it. */
typedef struct zelvik_value {
  /* For a number: whether the text typed was a number, whether all of it
   * was (blanks around it aside), the number as read (the minutes for the
   * time; for a form, as a text shows it) and what the quest's bytes then
   * hold (for the time, the 1800-fold's low 24 bits). */
  int number;
  int whole;
  long long value;
  unsigned long long stored;
  /* For a text: how many bytes were typed, how many the field keeps, and
   * whether the cut falls inside a UTF-8 character. */
  size_t typed_bytes;
  size_t kept_bytes;
  int splits_character;
} zelvik_value;

/* Reads `size` bytes typed into a form as the value at slot, position of
 * field `id`, as its text would give it, and stores it into the records (a
 * text that is not a number stores 0; an item past the set's last makes
 * the set give that many, the pairs between them zero; a details field
 * typed counts as given). `value` says what was read and what the quest
 * will hold. The text limits are the same in both games, so no game is
 * needed. An unknown field, slot or position: ZELVIK_BAD_CALL, nothing
 * changed. */
zelvik_status zelvik_set_value(zelvik_sets* sets, zelvik_details* details, zelvik_field_id id, int slot,
                               int position, const char* typed, size_t size, zelvik_value* value);

/* The value a form shows for slot, position of field `id`: written into
 * `text` as the field's text gives it (a number in its rule, a text as its
 * bytes up to the last that is not 0), with what the quest will hold. */
zelvik_status zelvik_get_value(const zelvik_sets* sets, const zelvik_details* details, zelvik_field_id id, int slot,
                               int position, char* text, size_t capacity, size_t* size, zelvik_value* value);

#ifdef __cplusplus
}
#endif

#endif /* ZELVIK_H_ */
