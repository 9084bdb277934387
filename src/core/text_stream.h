// A read-only text stream over a text input (bytes in memory, or bytes a
// caller's function gives), with the reading rules the set file and the
// details file are written for: a CR LF pair is delivered as one LF and a
// byte 26 (Ctrl-Z) reads as the end of the file. On top of single
// characters it offers line reads and the few formatted number reads the
// readers use, with the C library's scanf rules. A pulled input goes
// through a fixed buffer, so memory stays bounded whatever its size. A
// read error is remembered in `error` and from then on reads behave as at
// the end of the file. The readers' diagnostics about the input go to the
// caller's report, each with its line.
#ifndef ZELVIK_TEXT_STREAM_H_
#define ZELVIK_TEXT_STREAM_H_

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "format.h"
#include "zelvik.h"

constexpr int kEndOfFile = -1;

// A keyword line is read into a buffer of this size: at most 99
// characters, a longer line being delivered in pieces.
constexpr size_t kLineSize = 100;

struct text_stream {
  const zelvik_input* input = nullptr;
  const zelvik_report* report = nullptr;  // where diagnostics go; none when null
  zelvik_source source = ZELVIK_SET_FILE;
  int64_t line = 1;       // line of the next character, from 1
  int last = kEndOfFile;  // the character read last
  bool eof = false;       // the input gives no more bytes after the window
  bool error = false;     // a read failed; the stream acts as ended
  int64_t window_offset = 0;  // input offset of window[0]
  const unsigned char* window = nullptr;  // the bytes at hand: the input's own, or `buffer`
  size_t length = 0;          // bytes in the window
  size_t next = 0;            // index of the next byte to deliver
  int64_t warnings = 0;       // warnings reported so far
  unsigned char buffer[64 * 1024];
};

// Starts reading `input` from its first byte.
void text_begin(text_stream& s, const zelvik_input& input, const zelvik_report* report, zelvik_source source);

// The slow paths of text_getc and text_peek: at the end of the window, a
// CR or a Ctrl-Z.
int text_getc_slow(text_stream& s);
int text_peek_slow(text_stream& s);

// True when the next byte is in the window with one after it, and is
// neither a CR (which may begin a CR LF) nor a Ctrl-Z: it is then the next
// character as it stands.
inline bool text_plain_next(const text_stream& s) {
  if (s.next + 1 >= s.length) return false;
  const unsigned char c = s.window[s.next];
  return c != '\r' && c != 26;
}

// Next character (0 to 255), or kEndOfFile.
inline int text_getc(text_stream& s) {
  if (!text_plain_next(s)) return text_getc_slow(s);
  const int c = s.window[s.next++];
  s.last = c;
  if (c == '\n') ++s.line;
  return c;
}

// The character text_getc would deliver, without consuming it.
inline int text_peek(text_stream& s) { return text_plain_next(s) ? s.window[s.next] : text_peek_slow(s); }

// Consumes the LF characters that stand next (a CR LF counts as one): the
// empty lines a reader would read one by one and do nothing with.
void text_skip_empty_lines(text_stream& s);

// Consumes the rest of the current line, its LF included, and returns how
// many characters that was (a CR LF counts as one); the last one read is in
// `last`.
int64_t text_skip_line(text_stream& s);

// Consumes the whole lines at hand in the window, from the next character
// on, up to the last LF before the first line that `wanted` must see, or
// before a lone CR (one that no LF follows in the window) or a Ctrl-Z.
// `wanted` sees a line's first `reach` characters (all of them and its LF
// when it is shorter) when a byte `stop` stands among them; a line without
// one is passed over unseen, and so is any line that `wanted` declines.
// When a line cannot be shown as it stands (a CR among those characters,
// or the window's end), it ends the lines consumed as if wanted. Returns
// how many characters were consumed (a CR LF counts as one); `line` and
// `last` follow. So lines that cannot hold what a reader looks for are
// passed over a window at a time.
int64_t text_skip_lines_without(text_stream& s, unsigned char stop, size_t reach, bool (*wanted)(std::string_view));

// The rest of the current line from the next character on, without its
// line end and without consuming it: at most `max` characters.
std::string text_preview(text_stream& s, size_t max);

// Warns when the stream stands at a Ctrl-Z byte that more bytes follow:
// the file was cut short there.
void text_warn_ctrl_z(text_stream& s);

// Reports a warning about line `line` of the input. Past the warnings whose
// text the report wants, the warning is counted, not formatted.
void text_warn(text_stream& s, int64_t line, const char* format, ...) ZELVIK_PRINTF(3, 4);
// True when a warning about `line` now would be one past those whose text
// the report wants: it is then counted here, and the caller need not build
// what the warning would say.
bool text_warning_held(text_stream& s, int64_t line);
// Reports that set block `slot` (from 0) is missing.
void text_skipped_slot(text_stream& s, int64_t line, int slot);

// What a warning says stands next in the stream: the rest of the line,
// quoted, or "the end of the file".
std::string quoted_next(text_stream& s);

// The line on which the text read so far ends: the last line when the
// input has been read to its end.
inline int64_t text_last_line(const text_stream& s) { return s.line - (s.last == '\n' ? 1 : 0); }

// Raw byte offset of the next character.
int64_t text_tell(const text_stream& s);

// Reads at most size - 1 characters into `line`, stopping after a LF, and
// ends them with a 0 byte. Returns the number of characters read (NUL bytes
// count like any other); 0 at the end of the input.
size_t text_read_line(text_stream& s, char* line, size_t size);

// Skips white space (blank, tab, LF, VT, FF, CR).
void text_skip_space_slow(text_stream& s);
inline bool text_is_blank_byte(unsigned char c) { return c == ' ' || (c >= '\t' && c <= '\f'); }
inline void text_skip_space(text_stream& s) {
  if (text_plain_next(s)) {
    const unsigned char c = s.window[s.next];
    if (!text_is_blank_byte(c)) return;  // not one of blank, tab, LF, VT, FF
    // A line end alone, the usual end of a number's line.
    if (c == '\n' && s.next + 2 < s.length && !text_is_blank_byte(s.window[s.next + 1]) &&
        s.window[s.next + 1] != '\r') {
      ++s.next;
      ++s.line;
      s.last = '\n';
      return;
    }
  }
  text_skip_space_slow(s);
}

// The scanf conversions: "%d" and "%x". Each skips leading white space and
// stores a value only when at least one digit was read; the stream is left
// on the first character that is not part of the number. A sign with no
// digit after it is consumed; so is the x of a 0x prefix with no hex digit
// after it (the 0 is then the number). A number that does not fit keeps
// its low 32 bits.
bool text_scan_int(text_stream& s, int32_t* value);
bool text_scan_hex(text_stream& s, uint32_t* value);

// The formats "%d " (same as "%d\n": white space after the number is
// skipped too) and ",%d" (the comma must be the very next character).
bool text_scan_int_space(text_stream& s, int32_t* value);
bool text_scan_comma_int(text_stream& s, int32_t* value);

// "%d " then ",%d" when both succeed with the whole text in the window:
// true with both values stored; otherwise false with nothing consumed or
// stored, and the caller makes the two reads one by one.
bool text_scan_pair_at_hand(text_stream& s, int32_t* first, int32_t* second);

#endif  // ZELVIK_TEXT_STREAM_H_
