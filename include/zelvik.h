/* The zelvik core as a C library: a quest's bytes built from a set file
 * and a details file, and a quest file read back into those two texts, all
 * over bytes in memory. It opens no file and prints nothing: what it has to
 * say about its inputs comes back as diagnostics through the caller's
 * report, uncapped and in reading order, and each outcome is one status of
 * the enumeration below, with the message the command line prints for it.
 * The command line (zelvik, zelvik-dump) and the browser editor both call
 * it. It keeps no state between calls; the caller owns every buffer. */
#ifndef ZELVIK_H_
#define ZELVIK_H_

#include <stddef.h>

#ifdef __cplusplus
extern "C" {
#endif

typedef enum zelvik_game {
  ZELVIK_MHP3RD = 0, /* option -3 */
  ZELVIK_MHFU = 1,   /* option -U */
} zelvik_game;

/* The outcomes of a run. zelvik_exit_status gives the exit status of
 * each, zelvik_format_message the message the command line prints. */
typedef enum zelvik_status {
  ZELVIK_OK = 0,
  ZELVIK_MISSING_ARGUMENTS,  /* fewer than three paths after the option */
  ZELVIK_NO_TEMPLATE,        /* the template cannot be opened or read */
  ZELVIK_CANNOT_CREATE,      /* the quest file cannot be created there */
  ZELVIK_NO_SET_FILE,        /* the set file cannot be opened or read */
  ZELVIK_NO_DETAILS_FILE,    /* the details file cannot be opened or read */
  ZELVIK_TOO_MANY_SETS,      /* the set count is above 5 */
  ZELVIK_CANNOT_WRITE,       /* the quest file cannot be written or put in place */
  ZELVIK_OUT_OF_MEMORY,
  ZELVIK_QUEST_TOO_SHORT,    /* a quest file to read back is too short for its game */
  ZELVIK_BAD_CALL,           /* an unknown game, a missing or too small buffer */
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
 * for the length of the call. A null sink drops them. */
typedef struct zelvik_report {
  void (*sink)(void* context, const zelvik_diagnostic* diagnostic);
  void* context;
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

/* The game's name ("MHP3rd", "MHFU") and the banner the command line
 * prints as a line before it builds a quest; null for an unknown game. */
const char* zelvik_game_name(zelvik_game game);
const char* zelvik_game_banner(zelvik_game game);

/* The bytes a quest of `game` takes: one past the highest byte that a
 * build writes and a read-back reads (2125 for MHP3rd, 3101 for MHFU); 0
 * for an unknown game. */
size_t zelvik_quest_size(zelvik_game game);

/* Builds a quest in place: `quest` holds the first `size` bytes of the
 * template (size at least zelvik_quest_size; a shorter template padded with
 * zero bytes), and on ZELVIK_OK holds the quest file's first bytes; the
 * template's bytes after them stay as they are. On any other status the
 * bytes are unspecified. */
zelvik_status zelvik_build(zelvik_game game, unsigned char* quest, size_t size, const zelvik_input* sets,
                           const zelvik_input* details, const zelvik_report* report);

/* The largest set file and details file a read-back writes. */
#define ZELVIK_SET_TEXT_MAX 8192
#define ZELVIK_DETAILS_TEXT_MAX 1024

/* Reads a quest back into a set file and a details file from which
 * zelvik_build gives the same bytes, where the formats can give them (a
 * warning says where not). `set_text` takes ZELVIK_SET_TEXT_MAX bytes,
 * `details_text` ZELVIK_DETAILS_TEXT_MAX; their lengths go to `set_size`
 * and `details_size`. ZELVIK_QUEST_TOO_SHORT when `size` is below
 * zelvik_quest_size. */
zelvik_status zelvik_dump(zelvik_game game, const unsigned char* quest, size_t size, char* set_text,
                          size_t* set_size, char* details_text, size_t* details_size,
                          const zelvik_report* report);

/* The exit status of `status` as a POSIX shell shows it (ZELVIK_NO_TEMPLATE
 * is 250, from -6). The read-back's own failures give 1. */
int zelvik_exit_status(zelvik_status status);

/* 1 when the command line prints the message on standard output, 2 on
 * standard error. */
int zelvik_message_stream(zelvik_status status);

/* The message the command line prints for `status`, line end included,
 * with `path` (the file it is about; may be null where none is named) and
 * for ZELVIK_QUEST_TOO_SHORT `size`, the bytes there are. Writes at most
 * `capacity` bytes, 0-terminated, and returns the whole message's length;
 * 0 for ZELVIK_OK. */
size_t zelvik_format_message(zelvik_status status, zelvik_game game, const char* path, long long size,
                             char* buffer, size_t capacity);

#ifdef __cplusplus
}
#endif

#endif /* ZELVIK_H_ */
