#include "text_stream.h"

#include <algorithm>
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
      std::memmove(s.buffer, s.buffer + s.next, s.length - s.next);
      s.window_offset += static_cast<int64_t>(s.next);
      s.length -= s.next;
      s.next = 0;
    }
    const size_t room = sizeof s.buffer - s.length;
    const long long n = s.input->read(s.input->context, reinterpret_cast<char*>(s.buffer + s.length), room);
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
  if (c == 26) return kEndOfFile;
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

void text_skip_empty_lines(text_stream& s) {
  for (;;) {
    size_t at = s.next;
    // LF bytes, and CR LF pairs with both bytes in the window.
    while (at < s.length) {
      if (s.window[at] == '\n') {
        ++at;
        ++s.line;
      } else if (s.window[at] == '\r' && at + 1 < s.length && s.window[at + 1] == '\n') {
        at += 2;
        ++s.line;
      } else {
        break;
      }
    }
    if (at > s.next) s.last = '\n';
    s.next = at;
    if (text_peek(s) != '\n') return;
    text_getc(s);
  }
}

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

std::string_view text_lines_at_hand(const text_stream& s) {
  const char* const from = reinterpret_cast<const char*>(s.window + s.next);
  size_t span = s.length - s.next;
  // Each search stops where the span ends, so that no byte past the lines
  // given is looked at more than once.
  for (const char* cr = from; (cr = static_cast<const char*>(std::memchr(cr, '\r', span - static_cast<size_t>(cr - from)))) != nullptr;
       ++cr) {
    const size_t at = static_cast<size_t>(cr - from);
    if (at + 1 == span || cr[1] != '\n') {
      span = at;
      break;
    }
  }
  if (const void* p = std::memchr(from, 26, span)) span = static_cast<size_t>(static_cast<const char*>(p) - from);
  while (span > 0 && from[span - 1] != '\n') --span;
  return std::string_view(from, span);
}

int64_t text_pass_lines(text_stream& s, size_t size) {
  if (size == 0) return 0;
  const unsigned char* const from = s.window + s.next;
  // Every CR here begins a CR LF pair: one character less.
  size_t lf = 0;
  size_t cr = 0;
  for (size_t i = 0; i < size; ++i) {
    lf += from[i] == '\n';
    cr += from[i] == '\r';
  }
  s.line += static_cast<int64_t>(lf);
  s.last = '\n';
  s.next += size;
  return static_cast<int64_t>(size - cr);
}

std::string text_preview(text_stream& s, size_t max) {
  std::string rest;
  for (size_t at = 0; rest.size() < max; ++at) {
    if (!ensure(s, at + 2) && s.length - s.next <= at) break;
    unsigned char c = s.window[s.next + at];
    if (c == '\n' || c == 26) break;
    if (c == '\r' && s.length - s.next > at + 1 && s.window[s.next + at + 1] == '\n') break;
    rest.push_back(static_cast<char>(c));
  }
  return rest;
}

void text_warn_ctrl_z(text_stream& s) {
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

bool text_scan_comma_int(text_stream& s, int32_t* value) {
  if (text_peek(s) != ',') return false;
  text_getc(s);
  return text_scan_int(s, value);
}
