// A read-only text stream over a file, with the reading rules the set file
// and the details file are written for: a CR LF pair is delivered as one LF,
// a byte 26 (Ctrl-Z) reads as the end of the file, and positions are raw
// byte offsets from the start of the file. On top of single characters it
// offers line reads and the few formatted number reads the readers use,
// with the C library's scanf rules. It buffers a fixed block, so memory
// stays bounded whatever the size of the file. A read error is remembered
// in `error` and from then on reads behave as at the end of the file.
// Warnings about the file go to a sink, at most kWarningsShown of them;
// the rest are counted.
#ifndef ZELVIK_TEXT_STREAM_H_
#define ZELVIK_TEXT_STREAM_H_

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>

#include "message.h"

constexpr int kEndOfFile = -1;
constexpr int kWarningsShown = 50;

// Takes one whole warning line, line end included.
using warning_sink = void (*)(std::string_view line);

struct text_stream {
  int fd = -1;
  const char* name = nullptr;     // the path, for warnings
  warning_sink warnings = nullptr;  // where warnings go; none when null
  int warnings_shown = 0;
  int64_t warnings_hidden = 0;
  int64_t line = 1;               // line of the next character, from 1
  int last = kEndOfFile;          // the character read last
  bool eof = false;    // the file gave no more bytes at buffer end
  bool error = false;  // a read failed; the stream acts as ended
  int64_t buffer_offset = 0;  // file offset of buffer[0]
  size_t length = 0;          // bytes held in buffer
  size_t next = 0;            // index of the next byte to deliver
  unsigned char buffer[64 * 1024];

  text_stream() = default;
  text_stream(const text_stream&) = delete;
  text_stream& operator=(const text_stream&) = delete;
  ~text_stream();
};

// Opens `path` for reading and reads its first block; false when it
// cannot be opened, is a directory or cannot be read.
bool text_open(text_stream& s, const char* path);

// Next character (0 to 255), or kEndOfFile.
int text_getc(text_stream& s);
// The character text_getc would deliver, without consuming it.
int text_peek(text_stream& s);

// The rest of the current line from the next character on, without its
// line end and without consuming it: at most `max` characters.
std::string text_preview(text_stream& s, size_t max);

// Warns when the stream stands at a Ctrl-Z byte that more bytes follow:
// the file was cut short there.
void text_warn_ctrl_z(text_stream& s);

// Gives "NAME:LINE: warning: WHAT" to the stream's warnings, if any, while
// fewer than kWarningsShown have been given; counts it otherwise.
void text_warn(text_stream& s, int64_t line, const char* format, ...) ZELVIK_PRINTF(3, 4);

// Gives "NAME: warning: N more warnings not shown" when warnings were
// held back.
void text_warn_summary(text_stream& s);

// `text` as a warning shows it: in double quotes, line end dropped,
// control bytes escaped, cut after 60 bytes.
std::string quoted(std::string_view text);

// What a warning says stands next in the stream: the rest of the line,
// quoted, or "the end of the file".
std::string quoted_next(text_stream& s);

// True when `text` holds nothing but white space.
bool is_blank(std::string_view text);

// The line on which the text read so far ends: the last line when the
// file has been read to its end.
inline int64_t text_last_line(const text_stream& s) { return s.line - (s.last == '\n' ? 1 : 0); }

// Raw byte offset of the next character, and an absolute seek to one.
int64_t text_tell(const text_stream& s);
void text_seek(text_stream& s, int64_t offset);

// Reads at most size - 1 characters into `line`, stopping after a LF, and
// ends them with a 0 byte. Returns the number of characters read (NUL bytes
// count like any other); 0 at the end of the file.
size_t text_read_line(text_stream& s, char* line, size_t size);

// Skips white space (blank, tab, LF, VT, FF, CR).
void text_skip_space(text_stream& s);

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

#endif  // ZELVIK_TEXT_STREAM_H_
