#include "text_stream.h"

#include <algorithm>
#include <bit>
#include <cstring>

void text_begin(text_stream& s, const zelvik_input& input, const zelvik_report* report, zelvik_source source) {
  s.input = &input;
  s.report = report;
  s.source = source;
  s.line = 1;
  s.last = kEndOfFile;
  s.error = false;
  s.window_offset = 0;
  s.next = 0;
  s.warnings = 0;
  if (input.read == nullptr) {  // all the bytes are at hand already
    // The window is the caller's own memory, which must outlive the stream. With `eof` set,
    // ensure() never gets as far as its memmove() or the callback.
    s.window = reinterpret_cast<const unsigned char*>(input.data);
    s.length = input.data != nullptr ? input.size : 0;
    s.eof = true;
  } else {
    s.window = s.buffer;
    s.length = 0;
    s.eof = false;
  }
}

// Makes at least `need` unread bytes available, unless the input ends
// first.
static bool ensure(text_stream& s, size_t need) {
  while (s.length - s.next < need) {
    if (s.eof || s.error) return false;
    if (s.next > 0) {
      // Unread bytes move to the front to make room, and `window_offset` grows by what was
      // dropped, so text_tell() gives the same offset before and after. Window positions found
      // earlier hold only if taken relative to `next`.
      std::memmove(s.buffer, s.buffer + s.next, s.length - s.next);
      s.window_offset += static_cast<int64_t>(s.next);
      s.length -= s.next;
      s.next = 0;
    }
    const size_t room = sizeof s.buffer - s.length;
    const long long n = s.input->read(s.input->context, reinterpret_cast<char*>(s.buffer + s.length), room);
    // A negative count, or one larger than the room offered, is kept as an error for good; to the
    // character readers it looks like the end of the text.
    if (n < 0 || static_cast<unsigned long long>(n) > room) {
      s.error = true;
      return false;
    }
    if (n == 0) {
      s.eof = true;
      return false;
    }
    s.length += static_cast<size_t>(n);
  }
  return true;
}

static void report(text_stream& s, zelvik_kind kind, int64_t line, int slot, const std::string& text) {
  if (s.report == nullptr || s.report->sink == nullptr) return;
  const zelvik_diagnostic d{s.source, kind, line, slot, text.data(), text.size()};
  s.report->sink(s.report->context, &d);
}

// True means that the caller need not build a text. With texts_wanted at 3, three warnings get
// their text, and from the fourth on a diagnostic without text is sent and counted here; 0 or less
// sets no limit.
bool text_warning_held(text_stream& s, int64_t line) {
  if (s.report == nullptr || s.report->sink == nullptr) return true;
  if (s.report->texts_wanted <= 0 || s.warnings < s.report->texts_wanted) return false;
  ++s.warnings;
  const zelvik_diagnostic d{s.source, ZELVIK_WARNING, line, -1, nullptr, 0};
  s.report->sink(s.report->context, &d);
  return true;
}

void text_warn(text_stream& s, int64_t line, const char* format, ...) {
  if (text_warning_held(s, line)) return;
  ++s.warnings;
  std::string text;
  va_list args;
  va_start(args, format);
  append_formatted(text, format, args);
  va_end(args);
  report(s, ZELVIK_WARNING, line, -1, text);
}

void text_skipped_slot(text_stream& s, int64_t line, int slot) {
  report(s, ZELVIK_SKIPPED_SLOT, line, slot, "No Set " + std::to_string(slot + 1));
}

// The next character and how many raw bytes it takes (2 for CR LF).
static int peek_raw(text_stream& s, size_t* raw_length) {
  if (!ensure(s, 1)) return kEndOfFile;
  int c = s.window[s.next];
  *raw_length = 1;
  // The Ctrl-Z is not consumed, so every later peek ends here too.
  if (c == 26) return kEndOfFile;
  // A CR at the window's end needs the byte after it, which ensure() may fetch by moving the
  // window. A CR without LF comes back as itself.
  if (c == '\r' && ensure(s, 2) && s.window[s.next + 1] == '\n') {
    *raw_length = 2;
    return '\n';
  }
  return c;
}

int text_peek_slow(text_stream& s) {
  size_t raw_length;
  return peek_raw(s, &raw_length);
}

int text_getc_slow(text_stream& s) {
  size_t raw_length;
  int c = peek_raw(s, &raw_length);
  if (c == kEndOfFile) return c;
  s.next += raw_length;
  s.last = c;
  if (c == '\n') ++s.line;
  return c;
}

// Eight bytes of the window as one number, in whatever order: the tests
// below only ask whether some byte has a value.
static uint64_t eight_bytes(const unsigned char* p) {
  uint64_t word;
  std::memcpy(&word, p, sizeof word);
  return word;
}

constexpr uint64_t kOnes = 0x0101010101010101u;
constexpr uint64_t kLfs = kOnes * '\n';

constexpr uint64_t kLow7 = kOnes * 0x7f;

// The top bit of each byte of `word` that is `byte`, and no other bit.
static uint64_t bytes_equal(uint64_t word, unsigned char byte) {
  const uint64_t v = word ^ (kOnes * byte);
  return ~(((v & kLow7) + kLow7) | v) & ~kLow7;
}

// The index of the first byte from w[at] on that is a LF, a CR, a Ctrl-Z
// or `stop`, or `length` when there is none: eight bytes at a time.
static size_t next_marked(const unsigned char* w, size_t at, size_t length, unsigned char stop) {
  for (; at + 8 <= length; at += 8) {
    const uint64_t word = eight_bytes(w + at);
    const uint64_t marks = bytes_equal(word, '\n') | bytes_equal(word, '\r') | bytes_equal(word, 26) |
                           bytes_equal(word, stop);
    if (marks == 0) continue;
    // The first byte in memory holds the lowest bits on a little-endian
    // machine, the highest on a big-endian one.
    const int bit = std::endian::native == std::endian::little ? std::countr_zero(marks) : std::countl_zero(marks);
    return at + static_cast<size_t>(bit / 8);
  }
  for (; at < length; ++at) {
    const unsigned char c = w[at];
    if (c == '\n' || c == '\r' || c == 26 || c == stop) break;
  }
  return at;
}

// The end of the run of LF bytes that begins at w[at], eight at a time.
static size_t lf_run_end(const unsigned char* w, size_t at, size_t length) {
  while (at + 8 <= length && eight_bytes(w + at) == kLfs) at += 8;
  while (at < length && w[at] == '\n') ++at;
  return at;
}

void text_skip_empty_lines(text_stream& s) {
  for (;;) {
    // LF bytes, and CR LF pairs with both bytes in the window, counted on
    // copies held in registers, which the window's bytes cannot alias.
    const unsigned char* const w = s.window;
    const size_t length = s.length;
    size_t at = s.next;
    int64_t lines = 0;
    while (at < length) {
      if (w[at] == '\n') {
        const size_t end = lf_run_end(w, at, length);
        lines += static_cast<int64_t>(end - at);
        at = end;
      } else if (w[at] == '\r' && at + 1 < length && w[at + 1] == '\n') {
        at += 2;
        ++lines;
      } else {
        break;
      }
    }
    if (at > s.next) s.last = '\n';
    s.line += lines;
    s.next = at;
    if (text_peek(s) != '\n') return;
    text_getc(s);
  }
}

// Returns the characters consumed, with the LF included and CR LF counted as one; 0 means the text
// had already ended.
int64_t text_skip_line(text_stream& s) {
  int64_t count = 0;
  for (;;) {
    // Plain bytes up to the window's last, which may begin a CR LF.
    const size_t end = s.length > 0 ? s.length - 1 : 0;
    size_t at = s.next;
    while (at < end) {
      const unsigned char c = s.window[at];
      if (c == '\n' || c == '\r' || c == 26) break;
      ++at;
    }
    if (at > s.next) {
      count += static_cast<int64_t>(at - s.next);
      s.last = s.window[at - 1];
      s.next = at;
    }
    const int c = text_getc(s);
    if (c == kEndOfFile) return count;
    ++count;
    if (c == '\n') return count;
  }
}

int64_t text_skip_lines_without(text_stream& s, unsigned char stop, size_t reach, bool (*wanted)(std::string_view)) {
  // One pass, on copies held in registers, which the window's bytes cannot
  // alias: runs of LF, and the bytes up to the next LF, CR, Ctrl-Z or
  // `stop`, are found eight bytes at a time. Every CR counted is followed by its LF, so
  // both counts stand as they are at the last LF, where the lines given
  // end.
  const unsigned char* const w = s.window;
  const size_t length = s.length;
  size_t lines_end = s.next;  // just past the last LF
  size_t lf = 0;
  size_t cr = 0;
  for (size_t at = s.next; at < length;) {
    if (w[at] == '\n') {
      const size_t end = lf_run_end(w, at, length);
      lf += end - at;
      at = lines_end = end;
      continue;
    }
    at = next_marked(w, at, length, stop);
    if (at == length) break;
    const unsigned char c = w[at];
    if (c == '\r') {
      if (at + 1 == length || w[at + 1] != '\n') break;
      ++cr;
    } else if (c == 26) {
      break;
    } else if (c == stop && at - lines_end < reach) {
      // The line's first `reach` characters, or all of them and their LF,
      // asked about where they stand when no CR or Ctrl-Z is among them.
      const size_t piece_end = std::min(length, lines_end + reach);
      const size_t mark = next_marked(w, at + 1, piece_end, '\n');
      if (mark < piece_end && w[mark] != '\n') break;
      if (mark == length) break;
      const size_t piece_size = (mark < piece_end ? mark + 1 : piece_end) - lines_end;
      if (wanted(std::string_view(reinterpret_cast<const char*>(w + lines_end), piece_size))) break;
      at = mark;
      continue;
    }
    if (c != '\n') ++at;
  }
  const size_t span = lines_end - s.next;
  if (span == 0) return 0;
  s.line += static_cast<int64_t>(lf);
  s.last = '\n';
  s.next = lines_end;
  return static_cast<int64_t>(span - cr);
}

std::string text_preview(text_stream& s, size_t max) {
  std::string rest;
  for (size_t at = 0; rest.size() < max; ++at) {
    // The second byte is wanted only to recognise CR LF, so its absence ends the loop only if the
    // byte at `at` is missing too. Nothing is consumed.
    if (!ensure(s, at + 2) && s.length - s.next <= at) break;
    unsigned char c = s.window[s.next + at];
    if (c == '\n' || c == 26) break;
    if (c == '\r' && s.length - s.next > at + 1 && s.window[s.next + at + 1] == '\n') break;
    rest.push_back(static_cast<char>(c));
  }
  return rest;
}

void text_warn_ctrl_z(text_stream& s) {
  // Two bytes are asked for because a Ctrl-Z at the very end cuts off no text.
  if (ensure(s, 2) && s.window[s.next] == 26) {
    text_warn(s, s.line, "a Ctrl-Z byte ends the file here; the text after it is not read");
  }
}

std::string quoted_next(text_stream& s) {
  return text_peek(s) == kEndOfFile ? "the end of the file" : quoted(text_preview(s, kQuotedBytes + 1));
}

int64_t text_tell(const text_stream& s) {
  return s.window_offset + static_cast<int64_t>(s.next);
}

// Keeps the LF, as fgets() does, and reserves one byte for the NUL. A longer line is continued by
// the next call: with size 5, "abcdef" gives "abcd" and then "ef".
size_t text_read_line(text_stream& s, char* line, size_t size) {
  size_t n = 0;
  while (n + 1 < size) {
    // Plain bytes, and the LF that ends the line, copied in one go up to
    // the window's last byte, which may begin a CR LF; a CR, a Ctrl-Z or
    // the window's end go one at a time.
    const size_t end = s.length > 0 ? s.length - 1 : 0;
    const size_t start = s.next;
    const size_t stop = std::min(end, start + (size - 1 - n));
    size_t at = start;
    bool line_end = false;
    while (at < stop) {
      const unsigned char c = s.window[at];
      if (c == '\r' || c == 26) break;
      line[n++] = static_cast<char>(c);
      ++at;
      if (c == '\n') {
        line_end = true;
        break;
      }
    }
    if (at > start) {
      s.last = s.window[at - 1];
      s.next = at;
      if (line_end) {
        ++s.line;
        break;
      }
      // The loop test has to see the new `n` before text_getc() takes another byte, or a full
      // buffer would be overrun.
      continue;
    }
    int c = text_getc(s);
    if (c == kEndOfFile) break;
    line[n++] = static_cast<char>(c);
    if (c == '\n') break;
  }
  if (size > 0) line[n] = '\0';
  return n;
}

static bool is_space(int c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' ||
         c == '\r';
}

void text_skip_space_slow(text_stream& s) {
  for (;;) {
    // Blanks and LF bytes counted in one go; a CR or the window's end one
    // at a time.
    const size_t end = s.length > 0 ? s.length - 1 : 0;
    size_t at = s.next;
    while (at < end) {
      const unsigned char c = s.window[at];
      if (c == '\n') {
        ++s.line;
      } else if (c != ' ' && c != '\t' && c != '\v' && c != '\f') {
        break;
      }
      ++at;
    }
    if (at > s.next) {
      s.last = s.window[at - 1];
      s.next = at;
    }
    if (!is_space(text_peek(s))) return;
    text_getc(s);
  }
}

static int digit_value(int c, unsigned base) {
  unsigned d;
  if (c >= '0' && c <= '9') d = static_cast<unsigned>(c - '0');
  else if (c >= 'a' && c <= 'z') d = static_cast<unsigned>(c - 'a' + 10);
  else if (c >= 'A' && c <= 'Z') d = static_cast<unsigned>(c - 'A' + 10);
  else return -1;
  return d < base ? static_cast<int>(d) : -1;
}

static int decimal_digit(unsigned char c) {
  return static_cast<unsigned>(c - '0') < 10 ? c - '0' : -1;
}

// In-place reading: the bytes of the window are read where they stand. A
// read that needs a byte past the window's end gives up, since more white
// space or more of the number may follow, and the caller reads the same
// text through the stream instead. So every byte consumed is followed by
// one more in the window: a CR is white space whether or not a LF follows
// it, and a Ctrl-Z is neither white space nor a digit, so each byte reads
// as it stands.

// Where an in-place read stands. The reads work on a copy held in
// registers, which the window's bytes cannot alias.
struct window_read {
  size_t at;      // the next byte
  int64_t lines;  // LF bytes read
};

// White space from w[r.at] on. False when it reaches `end`.
static inline bool space_in_window(const unsigned char* w, size_t end, window_read& r) {
  size_t at = r.at;
  int64_t lines = r.lines;
  for (; at < end && (text_is_blank_byte(w[at]) || w[at] == '\r'); ++at) lines += w[at] == '\n';
  r = {at, lines};
  return at < end;
}

// scan_number's reading from w[r.at]: 1 with a number in `value`, 0
// without (its white space and sign then consumed all the same), -1 when
// it reaches `end`.
template <unsigned base>
static inline int number_in_window(const unsigned char* w, size_t end, window_read& r, uint32_t& value) {
  if (!space_in_window(w, end, r)) return -1;
  size_t at = r.at;
  bool negative = false;
  if (w[at] == '+' || w[at] == '-') {
    negative = w[at] == '-';
    if (++at >= end) return -1;
  }
  bool have_digit = false;
  if (base == 16 && w[at] == '0') {
    have_digit = true;
    if (++at >= end) return -1;
    if (w[at] == 'x' || w[at] == 'X') {
      if (++at >= end) return -1;
    }
  }
  uint32_t v = 0;
  for (int d; (d = base == 10 ? decimal_digit(w[at]) : digit_value(w[at], base)) >= 0;) {
    v = v * base + static_cast<uint32_t>(d);
    have_digit = true;
    if (++at >= end) return -1;
  }
  r.at = at;
  if (!have_digit) return 0;
  value = negative ? 0u - v : v;
  return 1;
}

// The stream consumes what an in-place read read, up to w[at].
static void consume_in_window(text_stream& s, const window_read& r) {
  if (r.at == s.next) return;
  s.last = s.window[r.at - 1];
  s.line += r.lines;
  s.next = r.at;
}


// scan_number read in place: 1 or 0 as it returns true or false, -1 when
// the number does not stand whole in the window, with nothing consumed.
template <unsigned base>
static int scan_number_at_hand(text_stream& s, uint32_t* value) {
  window_read r{s.next, 0};
  uint32_t v = 0;
  const int got = number_in_window<base>(s.window, s.length, r, v);
  if (got >= 0) consume_in_window(s, r);
  if (got == 1) *value = v;
  return got;
}

bool text_scan_pair_at_hand(text_stream& s, int32_t* first, int32_t* second) {
  const unsigned char* const w = s.window;
  const size_t end = s.length;
  window_read r{s.next, 0};
  uint32_t a = 0;
  uint32_t b = 0;
  if (number_in_window<10>(w, end, r, a) != 1 || !space_in_window(w, end, r) || w[r.at] != ',') return false;
  ++r.at;
  if (number_in_window<10>(w, end, r, b) != 1) return false;
  consume_in_window(s, r);
  *first = static_cast<int32_t>(a);
  *second = static_cast<int32_t>(b);
  return true;
}

// The shared body of %d and %x: the value wraps modulo 2^32, as the low 32
// bits of the number written.
static bool scan_number(text_stream& s, unsigned base, uint32_t* value) {
  const int in_place = base == 10 ? scan_number_at_hand<10>(s, value) : scan_number_at_hand<16>(s, value);
  if (in_place >= 0) return in_place == 1;
  text_skip_space(s);
  bool negative = false;
  int c = text_peek(s);
  if (c == '+' || c == '-') {
    negative = c == '-';
    text_getc(s);
    c = text_peek(s);
  }
  bool have_digit = false;
  if (base == 16 && c == '0') {
    text_getc(s);
    have_digit = true;
    c = text_peek(s);
    if (c == 'x' || c == 'X') {
      text_getc(s);
      c = text_peek(s);
    }
  }
  uint32_t v = 0;
  for (int d; (d = digit_value(c, base)) >= 0; c = text_peek(s)) {
    v = v * base + static_cast<uint32_t>(d);
    have_digit = true;
    text_getc(s);
  }
  if (!have_digit) return false;
  *value = negative ? 0u - v : v;
  return true;
}

bool text_scan_int(text_stream& s, int32_t* value) {
  uint32_t v;
  if (!scan_number(s, 10, &v)) return false;
  *value = static_cast<int32_t>(v);
  return true;
}

bool text_scan_hex(text_stream& s, uint32_t* value) {
  return scan_number(s, 16, value);
}

bool text_scan_int_space(text_stream& s, int32_t* value) {
  if (!text_scan_int(s, value)) return false;
  text_skip_space(s);
  return true;
}

// The comma must come at once, without blanks before it. If it is missing, nothing is consumed; if
// the number after it fails, the comma is gone.
bool text_scan_comma_int(text_stream& s, int32_t* value) {
  if (text_peek(s) != ',') return false;
  text_getc(s);
  return text_scan_int(s, value);
}
