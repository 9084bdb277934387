#include "text_stream.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <optional>

#include "format.h"
#include "test_support.h"

namespace {

// A stream over `in`, its diagnostics dropped.
std::unique_ptr<text_stream> open_text(const test_input& in) {
  auto s = std::make_unique<text_stream>();
  text_begin(*s, in.input, nullptr, ZELVIK_SET_FILE);
  return s;
}

std::string rest_of(text_stream& s) {
  std::string rest;
  for (int c; (c = text_getc(s)) != kEndOfFile;) rest.push_back(static_cast<char>(c));
  return rest;
}

// The characters a stream delivers for `raw`, by the rules alone: a CR LF
// is one LF, and a Ctrl-Z ends the text.
std::string delivered(const std::string& raw) {
  std::string out;
  for (size_t i = 0; i < raw.size() && raw[i] != 26; ++i) {
    if (raw[i] == '\r' && i + 1 < raw.size() && raw[i + 1] == '\n') continue;
    out.push_back(raw[i]);
  }
  return out;
}

enum class op { int_space, comma_int, hex, int_only };

struct scan_case {
  const char* input;
  op format;
  std::optional<int64_t> stored;  // nothing when the conversion fails
  const char* rest;
};

// What each formatted read stores and where it leaves the stream; the
// cases without CR, Ctrl-Z or overflow match the C library's fscanf.
const scan_case kScanCases[] = {
    {"12 \n\n  x", op::int_space, 12, "x"},
    {" \n -7\n", op::int_space, -7, ""},
    {"+5,3", op::int_space, 5, ",3"},
    {"5\r\n6", op::int_space, 5, "6"},
    {"12abc", op::int_space, 12, "abc"},
    {"abc", op::int_space, std::nullopt, "abc"},
    {"  x", op::int_space, std::nullopt, "x"},
    {"-a", op::int_space, std::nullopt, "a"},
    {"+ 1", op::int_space, std::nullopt, " 1"},
    {"-\n3", op::int_space, std::nullopt, "\n3"},
    {"\v\f7\v\f\t8", op::int_space, 7, "8"},
    {"", op::int_space, std::nullopt, ""},
    {"\x1a" "5", op::int_space, std::nullopt, ""},
    {"4\x1a" "5", op::int_space, 4, ""},
    {"99999999999", op::int_only, 1215752191, ""},
    {"-2147483649", op::int_only, 2147483647, ""},
    {"4294967297", op::int_only, 1, ""},
    {"123456789012345678901234567890", op::int_only,
     0x4e3f0ad2 /* low 32 bits */, ""},
    {"12 x", op::int_only, 12, " x"},
    {",7 x", op::comma_int, 7, " x"},
    {", \n 7", op::comma_int, 7, ""},
    {" ,1", op::comma_int, std::nullopt, " ,1"},
    {"1,2", op::comma_int, std::nullopt, "1,2"},
    {",-x", op::comma_int, std::nullopt, "x"},
    {",x", op::comma_int, std::nullopt, "x"},
    {"1f\n", op::hex, 0x1f, "\n"},
    {"0x1F z", op::hex, 0x1f, " z"},
    {"  0X1a", op::hex, 0x1a, ""},
    {"31", op::hex, 0x31, ""},
    {"CLIENT:", op::hex, 0xc, "LIENT:"},
    {"DESCRIPTION:", op::hex, 0xde, "SCRIPTION:"},
    {"0xg", op::hex, 0, "g"},
    {"0x", op::hex, 0, ""},
    {"-0x1f", op::hex, static_cast<uint32_t>(-31), ""},
    {"x1", op::hex, std::nullopt, "x1"},
    {"+", op::hex, std::nullopt, ""},
    {"-g", op::hex, std::nullopt, "g"},
    {"fffffffff", op::hex, 0xffffffffu, ""},
    {"123456789", op::hex, 0x23456789u, ""},
    // Numbers read where they stand, up to the last byte of the input.
    {"5\r7", op::int_space, 5, "7"},
    {" \r\n\r\n-3\r\n x", op::int_space, -3, "x"},
    {"\r\r\n12\r", op::int_only, 12, "\r"},
    {"12\r\n", op::int_only, 12, "\n"},
    {"\n\n\n", op::int_space, std::nullopt, ""},
    {"\n\n7", op::int_space, 7, ""},
    {"- 4 x", op::int_space, std::nullopt, " 4 x"},
    {"\n+\n", op::int_only, std::nullopt, "\n"},
    {"08,9 x", op::int_space, 8, ",9 x"},
    {"\n  0x7f\n", op::hex, 0x7f, "\n"},
    {"0Xz ", op::hex, 0, "z "},
    {"\t-AbC.", op::hex, static_cast<uint32_t>(-0xabc), "."},
    {"\n0", op::hex, 0, ""},
    {"  0x", op::hex, 0, ""},
    {"7\x1a" "5", op::int_space, 7, ""},
    {" \x1a" " 5", op::int_space, std::nullopt, ""},
    {"5\n\r\nx", op::int_space, 5, "x"},  // a LF, then a CR LF: all white space
};

// Each case reads its input all at hand and pulled one byte at a time, so
// that every byte stands once at the edge of the stream's buffer.
TEST(TextStream, FormattedReadsStoreAndStopAsScanfDoes) {
  for (const scan_case& c : kScanCases) {
    // Where the read leaves the stream, read in place and byte by byte.
    std::optional<std::pair<int64_t, int>> line_and_last;
    for (size_t chunk : {0, 1}) {
    SCOPED_TRACE(std::string("input [") + c.input + "] chunk " + std::to_string(chunk));
    test_input in(c.input, chunk);
    auto s = open_text(in);
    std::optional<int64_t> stored;
    int32_t d = 0;
    uint32_t x = 0;
    bool ok = false;
    switch (c.format) {
      case op::int_space: ok = text_scan_int_space(*s, &d); break;
      case op::comma_int: ok = text_scan_comma_int(*s, &d); break;
      case op::int_only: ok = text_scan_int(*s, &d); break;
      case op::hex: ok = text_scan_hex(*s, &x); break;
    }
    if (ok) stored = c.format == op::hex ? static_cast<int64_t>(x) : d;
    if (c.stored && c.format == op::hex) {
      EXPECT_EQ(stored, static_cast<int64_t>(static_cast<uint32_t>(*c.stored)));
    } else {
      EXPECT_EQ(stored, c.stored);
    }
    if (!line_and_last) line_and_last.emplace(s->line, s->last);
    EXPECT_EQ(std::make_pair(s->line, s->last), *line_and_last);
    EXPECT_EQ(rest_of(*s), c.rest);
    }
  }
}

// An item pair read in place: either both reads succeed with the whole
// text in the window, or nothing is consumed and the two reads are made
// one by one; either way the values and the stream end as the two reads
// leave them.
TEST(TextStream, PairsReadInPlaceAsTheTwoReadsWould) {
  const struct {
    std::string input;
    bool in_place;
  } cases[] = {
      {"12,34 x", true},
      {"12 , \n 34\n5", true},
      {"\r\n 1\r\n,\r\n2\r\nz", true},
      {"1\r,2 ", true},
      {"+1,-2 ", true},
      {"\v\f7\t,\t8\f.", true},
      {"99999999999,4294967297 ", true},
      {"12,34", false},  // the 4 is the last byte: it may go on
      {"12,3", false},
      {"12 34 ", false},
      {"12\n\n", false},
      {"-,3 ", false},
      {"1,x ", false},
      {"1,- ", false},
      {"1\x1a,2 ", false},
      {"1,\x1a" "2 ", false},
      {"a,1 ", false},
      {"", false},
      {"\n\n", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(::quoted(std::string_view(c.input)));
    // The reference: the two reads one by one, byte by byte.
    test_input plain_in(c.input, 1);
    auto plain = open_text(plain_in);
    int32_t want_id = -5;
    int32_t want_qty = -6;
    const bool have_id = text_scan_int_space(*plain, &want_id);
    const bool have_qty = text_scan_comma_int(*plain, &want_qty);
    for (size_t chunk : {0, 1}) {
      SCOPED_TRACE(chunk);
      test_input in(c.input, chunk);
      auto s = open_text(in);
      int32_t id = -5;
      int32_t qty = -6;
      const bool in_place = text_scan_pair_at_hand(*s, &id, &qty);
      EXPECT_EQ(in_place, c.in_place && chunk == 0);
      if (!in_place) {
        EXPECT_EQ(text_tell(*s), 0);
        EXPECT_EQ(s->line, 1);
        EXPECT_EQ(id, -5);
        EXPECT_EQ(qty, -6);
        continue;
      }
      EXPECT_TRUE(have_id && have_qty);
      EXPECT_EQ(id, want_id);
      EXPECT_EQ(qty, want_qty);
      EXPECT_EQ(s->line, plain->line);
      EXPECT_EQ(s->last, plain->last);
      EXPECT_EQ(text_tell(*s), text_tell(*plain));
    }
  }
}

// The line starts text_skip_lines_without showed, each followed by "|";
// those that hold "WANT" are wanted.
std::string shown_starts;
bool wants(std::string_view start) {
  shown_starts += std::string(start) + "|";
  return start.find("WANT") != std::string_view::npos;
}

// Whole lines passed over in bulk: up to the last LF before a lone CR, a
// Ctrl-Z or a line that is wanted, their CR LF pairs counted as one
// character each; only the lines with a colon among their first 99
// characters are shown, those 99 or the whole line and its LF.
TEST(TextStream, LinesWithoutTheStopByteArePassedOver) {
  const std::string a98(98, 'a');
  const std::string a99(99, 'a');
  const struct {
    std::string input;
    size_t chunk;
    size_t span;  // raw bytes passed over
    std::string shown;
  } cases[] = {
      {"ab\ncd\nef", 0, 6, ""},
      {"ab\r\ncd\r\n", 0, 8, ""},
      {"\n\n\r\n\n", 0, 5, ""},
      {std::string(20, '\n') + "x\n" + std::string(9, '\n'), 0, 31, ""},
      {"ab\rcd\nx\n", 0, 0, ""},
      {"ab\ncd\rx\n", 0, 3, ""},
      {"ab\ncd\r", 0, 3, ""},  // a CR at the window's end may begin a CR LF
      {"a\nb\x1a\nc\n", 0, 2, ""},
      {"a\r\n\x1a\n", 0, 3, ""},
      {"a\n\r\x1a\n", 0, 2, ""},
      {"\x1a\n", 0, 0, ""},
      {"abc", 0, 0, ""},
      {"", 0, 0, ""},
      {"x:y:\nWANT:\nz\n", 0, 5, "x:y:\n|WANT:\n|"},
      {std::string("a\0b\nx:\0WANT\n", 12), 0, 4, std::string("x:\0WANT\n|", 9)},
      {"a:\n:WANT", 0, 3, "a:\n|"},  // the window ends inside the line
      {"a:\r\nb:\n", 0, 0, ""},  // a CR among the characters shown
      {"a:b\x1a\n", 0, 0, ""},
      {a98 + ":\nWANT:\n", 0, 100, a98 + ":|WANT:\n|"},
      {a99 + ":WANT\nWANT:\n", 0, 105, "WANT:\n|"},  // a colon past the 99th character
      {"b:" + a98 + ":WANT\n", 0, 106, "b:" + a98.substr(0, 97) + "|"},  // a keyword past the 99th
      {"b:" + a98 + "\r\nWANT:", 0, 102, "b:" + a98.substr(0, 97) + "|"},
      {"b:" + a98 + "\r\nc\n", 0, 104, "b:" + a98.substr(0, 97) + "|"},
      {a99 + "\r\n" + a99 + ":\n", 0, 202, ""},
      {"ab\ncd\n", 3, 3, ""},  // a window of the three bytes pulled first
      {"ab\ncd\n", 2, 0, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(::quoted(std::string_view(c.input)) + " chunk " + std::to_string(c.chunk));
    test_input in(c.input, c.chunk);
    auto s = open_text(in);
    text_peek(*s);  // a pulled input's window fills
    const std::string want = delivered(c.input.substr(0, c.span));
    shown_starts.clear();
    EXPECT_EQ(text_skip_lines_without(*s, ':', kLineSize - 1, wants), static_cast<int64_t>(want.size()));
    EXPECT_EQ(shown_starts, c.shown);
    EXPECT_EQ(text_tell(*s), static_cast<int64_t>(c.span));
    EXPECT_EQ(s->line, 1 + std::count(want.begin(), want.end(), '\n'));
    EXPECT_EQ(s->last, c.span > 0 ? '\n' : kEndOfFile);
    EXPECT_EQ(rest_of(*s), delivered(c.input).substr(want.size()));
  }
}

TEST(TextStream, FailedConversionLeavesTheFieldAlone) {
  test_input in("x");
  auto s = open_text(in);
  int32_t d = 42;
  uint32_t x = 43;
  EXPECT_FALSE(text_scan_int_space(*s, &d));
  EXPECT_FALSE(text_scan_hex(*s, &x));
  EXPECT_EQ(d, 42);
  EXPECT_EQ(x, 43u);
}

TEST(TextStream, CrLfReadsAsLfAndCtrlZEndsTheFile) {
  test_input in(std::string("a\r\nb\rc\r\r\nd\0e\x1a" "after", 13), 1);
  auto s = open_text(in);
  EXPECT_EQ(rest_of(*s), std::string("a\nb\rc\r\nd\0e", 10));
  EXPECT_EQ(text_tell(*s), 12);  // raw offset of the Ctrl-Z, which stays
  EXPECT_EQ(text_getc(*s), kEndOfFile);
}

TEST(TextStream, LineReadsStopAfterLfOrAtTheWidth) {
  test_input in(std::string("ab\r\ncdefg\0h\nlast", 16));
  auto s = open_text(in);
  char line[6];
  EXPECT_EQ(text_read_line(*s, line, sizeof line), 3u);
  EXPECT_STREQ(line, "ab\n");
  EXPECT_EQ(text_tell(*s), 4);  // both bytes of the CR LF are consumed
  EXPECT_EQ(text_read_line(*s, line, sizeof line), 5u);
  EXPECT_EQ(std::string(line, 5), "cdefg");
  EXPECT_EQ(text_read_line(*s, line, sizeof line), 3u);
  EXPECT_EQ(std::string(line, 3), std::string("\0h\n", 3));
  EXPECT_EQ(text_last_line(*s), 2);  // the text read ends with the LF of line 2
  EXPECT_EQ(text_read_line(*s, line, sizeof line), 4u);
  EXPECT_STREQ(line, "last");
  EXPECT_EQ(text_read_line(*s, line, sizeof line), 0u);
  EXPECT_STREQ(line, "");
}

// A zero-size buffer gets nothing, not even the 0 byte.
TEST(TextStream, LineReadIntoNoRoomWritesNothing) {
  test_input in("ab\n");
  auto s = open_text(in);
  char untouched = 'k';
  EXPECT_EQ(text_read_line(*s, &untouched, 0), 0u);
  EXPECT_EQ(untouched, 'k');
  EXPECT_EQ(rest_of(*s), "ab\n");
}

// An input given as the first bytes of a longer buffer: the bytes past its
// end are not its own, so a CR that ends it is no CR LF, whatever follows
// in memory.
TEST(TextStream, BytesPastTheEndOfAnInputAtHandAreNotRead) {
  const std::string memory = "x\ncd\r\nz\n";
  const zelvik_input in{memory.data(), 5, nullptr, nullptr};  // "x\ncd\r"
  auto s = std::make_unique<text_stream>();
  text_begin(*s, in, nullptr, ZELVIK_SET_FILE);
  EXPECT_EQ(text_skip_lines_without(*s, ':', kLineSize - 1, wants), 2);
  EXPECT_EQ(rest_of(*s), "cd\r");
  EXPECT_EQ(s->line, 2);
}

TEST(TextStream, CrLfSplitAcrossTheBufferEdgeIsStillOneLf) {
  const size_t edge = sizeof(text_stream::buffer);
  std::string bytes(edge - 1, 'a');
  bytes += "\r\nz";
  test_input in(bytes, edge);
  auto s = open_text(in);
  std::string rest = rest_of(*s);
  ASSERT_EQ(rest.size(), edge + 1);
  EXPECT_EQ(rest.substr(edge - 1), "\nz");
}

TEST(TextStream, LinesAreCountedAndTheRestOfALineCanBeSeen) {
  test_input in("ab\r\ncd\n\nef\x1a" "gh", 3);
  auto s = open_text(in);
  EXPECT_EQ(s->line, 1);
  EXPECT_EQ(text_preview(*s, 10), "ab");
  EXPECT_EQ(text_preview(*s, 1), "a");
  char line[10];
  text_read_line(*s, line, sizeof line);
  EXPECT_EQ(s->line, 2);
  EXPECT_EQ(text_last_line(*s), 1);
  EXPECT_EQ(text_getc(*s), 'c');
  EXPECT_EQ(text_preview(*s, 10), "d");
  rest_of(*s);
  EXPECT_EQ(s->line, 4);
  EXPECT_EQ(text_preview(*s, 10), "");  // stands at the Ctrl-Z
}

// A last line cut short by a Ctrl-Z is skipped as the line it is: the text
// read ends on it, not on the line before.
TEST(TextStream, ALastLineEndedByCtrlZIsTheLastLine) {
  const struct {
    const char* input;
    int64_t skipped;  // characters of the second line
    int last;
  } cases[] = {
      {"x\na\x1a" "b", 1, 'a'},
      {"x\nab\x1a", 2, 'b'},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(::quoted(std::string_view(c.input)));
    test_input in(c.input);
    auto s = open_text(in);
    EXPECT_EQ(text_skip_line(*s), 2);
    EXPECT_EQ(text_skip_line(*s), c.skipped);
    EXPECT_EQ(s->last, c.last);
    EXPECT_EQ(text_last_line(*s), 2);
  }
  test_input at_once("\x1a" "b");
  auto s = open_text(at_once);
  EXPECT_EQ(text_skip_line(*s), 0);
  EXPECT_EQ(s->last, kEndOfFile);  // nothing read
}

// A Ctrl-Z that more bytes follow, even one, cuts the file short there and
// is said; one that ends the file is not.
TEST(TextStream, ACtrlZWithBytesAfterItIsSaid) {
  const struct {
    std::string input;
    int warnings;
  } cases[] = {{"a\x1a" "b", 1}, {"a\x1a" "bc", 1}, {"a\x1a", 0}, {"a", 0}};
  for (const auto& c : cases) {
    SCOPED_TRACE(::quoted(std::string_view(c.input)));
    for (size_t chunk : {0, 1}) {
      test_input in(c.input, chunk);
      int said = 0;
      const zelvik_report report{[](void* context, const zelvik_diagnostic*) { ++*static_cast<int*>(context); }, &said, 10};
      auto s = std::make_unique<text_stream>();
      text_begin(*s, in.input, &report, ZELVIK_SET_FILE);
      rest_of(*s);
      text_warn_ctrl_z(*s);
      EXPECT_EQ(said, c.warnings) << "chunk " << chunk;
    }
  }
}

// Empty lines skipped leave a LF as the last character read, so the text
// read ends on the line before; none skipped leave it as it was.
TEST(TextStream, EmptyLinesSkippedEndTheTextReadOnTheirLine) {
  const struct {
    std::string input;
    size_t chunk;
    int64_t last_line;
    int last;
  } cases[] = {{"\n\nx", 0, 2, '\n'}, {"\r\n\nx", 0, 2, '\n'}, {"\n\nx", 1, 2, '\n'}, {"x\n", 0, 1, kEndOfFile}, {"x\n", 1, 1, kEndOfFile}};
  for (const auto& c : cases) {
    SCOPED_TRACE(::quoted(std::string_view(c.input)) + " chunk " + std::to_string(c.chunk));
    test_input in(c.input, c.chunk);
    auto s = open_text(in);
    text_skip_empty_lines(*s);
    EXPECT_EQ(s->last, c.last);
    EXPECT_EQ(text_last_line(*s), c.last_line);
  }
}

// An input that said it has no more bytes is not asked again: a terminal
// asked again after its end would wait for more.
TEST(TextStream, AnInputThatEndedIsNotAskedAgain) {
  struct pulled {
    int asked = 0;
  } p;
  const zelvik_input in{nullptr, 0,
                        [](void* context, char* buffer, size_t) -> long long {
                          if (static_cast<pulled*>(context)->asked++ > 0) return 0;
                          buffer[0] = 'a';
                          return 1;
                        },
                        &p};
  auto s = std::make_unique<text_stream>();
  text_begin(*s, in, nullptr, ZELVIK_SET_FILE);
  EXPECT_EQ(rest_of(*s), "a");
  EXPECT_EQ(text_peek(*s), kEndOfFile);
  EXPECT_EQ(text_getc(*s), kEndOfFile);
  EXPECT_EQ(p.asked, 2);
}

// A read that fails part-way ends the stream there, and says so.
TEST(TextStream, ReadErrorEndsTheStream) {
  test_input in("12 34 56", 1, 4);
  auto s = open_text(in);
  int32_t v;
  EXPECT_TRUE(text_scan_int_space(*s, &v));
  EXPECT_EQ(v, 12);
  EXPECT_TRUE(text_scan_int(*s, &v));
  EXPECT_EQ(v, 3);  // the 4 was never given
  EXPECT_TRUE(s->error);
  EXPECT_EQ(text_getc(*s), kEndOfFile);
}

const std::string kAwkward[] = {
    std::string("ab\r\ncd\n\n\r\n\r\rx\r\n\0y\n", 19),
    "\n\n\n\r\n\r\n\nz",
    "  \t\n \v\f\r\r\n 7,8 \x1a tail",
    std::string(150, 'l') + "\r\n" + std::string(3, '\n') + "end",
    "\r",
    "",
};

// Whatever the window's edges, the bulk reads deliver what the rules say,
// and count the lines they pass.
TEST(TextStream, BulkReadsFollowTheRulesAtEveryBufferEdge) {
  for (const std::string& raw : kAwkward) {
    const std::string want = delivered(raw);
    for (size_t chunk : {0, 1, 2, 3, 5, 4096}) {
      SCOPED_TRACE(testing::Message() << quoted(raw) << " chunk " << chunk);
      {  // lines of at most 4 characters
        test_input in(raw, chunk);
        auto s = open_text(in);
        std::string got;
        char line[5];
        for (size_t n; (n = text_read_line(*s, line, sizeof line)) > 0;) {
          EXPECT_EQ(std::strlen(line) <= n, true);
          EXPECT_TRUE(n == 4 || line[n - 1] == '\n' || text_peek(*s) == kEndOfFile);
          got.append(line, n);
        }
        EXPECT_EQ(got, want);
        EXPECT_EQ(s->line, 1 + std::count(want.begin(), want.end(), '\n'));
      }
      {  // whole lines skipped, each counted
        test_input in(raw, chunk);
        auto s = open_text(in);
        std::string lines;
        for (int64_t n; (n = text_skip_line(*s)) > 0;) lines += std::to_string(n) + " ";
        std::string expected;
        for (size_t at = 0; at < want.size();) {
          const size_t end = std::min(want.find('\n', at), want.size() - 1) + 1;
          expected += std::to_string(end - at) + " ";
          at = end;
        }
        EXPECT_EQ(lines, expected);
        EXPECT_EQ(s->line, 1 + std::count(want.begin(), want.end(), '\n'));
      }
      {  // empty lines, then blanks
        test_input in(raw, chunk);
        auto s = open_text(in);
        text_skip_empty_lines(*s);
        const size_t lfs = want.find_first_not_of('\n') == std::string::npos ? want.size() : want.find_first_not_of('\n');
        EXPECT_EQ(s->line, 1 + static_cast<int64_t>(lfs));
        text_skip_space(*s);
        const size_t blanks = want.find_first_not_of(" \t\n\v\f\r");
        EXPECT_EQ(rest_of(*s), blanks == std::string::npos ? "" : want.substr(blanks));
      }
    }
  }
}

// Past the warnings whose text the report wants, a warning is only
// counted: it reaches the sink with no text.
TEST(TextStream, WarningsPastThoseWantedAreCountedNotWorded) {
  struct seen {
    std::string texts;
    std::string held;  // the lines of those counted
  } got;
  const zelvik_report report{[](void* context, const zelvik_diagnostic* d) {
                               auto& g = *static_cast<seen*>(context);
                               EXPECT_EQ(d->slot, -1);  // a warning is of no slot
                               if (d->text == nullptr) {
                                 g.held += std::to_string(d->line) + " ";
                               } else {
                                 g.texts += std::string(d->text, d->text_size) + ";";
                               }
                             },
                             &got, 2};
  test_input in("x");
  auto s = std::make_unique<text_stream>();
  text_begin(*s, in.input, &report, ZELVIK_DETAILS_FILE);
  text_warn(*s, 1, "first %d", 1);
  EXPECT_FALSE(text_warning_held(*s, 1));
  text_warn(*s, 1, "second");
  EXPECT_TRUE(text_warning_held(*s, 2));
  text_warn(*s, 3, "third");
  EXPECT_EQ(got.texts, "first 1;second;");
  EXPECT_EQ(got.held, "2 3 ");
  // A new input starts counting again.
  text_begin(*s, in.input, &report, ZELVIK_SET_FILE);
  text_warn(*s, 1, "again");
  EXPECT_EQ(got.texts, "first 1;second;again;");
}

}  // namespace
