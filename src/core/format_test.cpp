// The core's text helpers: how a diagnostic quotes an input's bytes, which
// bytes a value cannot give, what counts as blank, and printf-style
// formatting into a string.
#include "format.h"

#include <gtest/gtest.h>

#include <cstdarg>
#include <string>

namespace {

TEST(Format, QuotesShowTheBytesEscapedAndCut) {
  const struct {
    std::string text, quote;
  } cases[] = {
      {"", "\"\""},
      {"\n", "\"\""},
      {"ab\n", "\"ab\""},
      {"ab\n\n", "\"ab\\x0a\""},  // only the last line end is dropped
      {"a\nb", "\"a\\x0ab\""},
      {std::string("\0\t\x1f \x7e\x7f\x80\xff", 8), "\"\\x00\\x09\\x1f ~\\x7f\x80\xff\""},
      {std::string(60, 'q'), "\"" + std::string(60, 'q') + "\""},
      {std::string(60, 'q') + "\n", "\"" + std::string(60, 'q') + "\""},
      {std::string(61, 'q'), "\"" + std::string(60, 'q') + "...\""},
      {std::string(59, 'q') + "\x01" + "q", "\"" + std::string(59, 'q') + "\\x01...\""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text.size());
    EXPECT_EQ(::quoted(c.text), c.quote);
  }
}

TEST(Format, BlankedAreTheBytesAValueCannotGive) {
  const struct {
    std::string value;
    bool description;
    std::string blanked;
    bool changed;
  } cases[] = {
      {"plain text", false, "plain text", false},
      {"a\nb\x1a" "c\rd", false, "a b c\rd", true},
      {"a\nb\x1a" "c\rd", true, "a\nb c d", true},
      {"\r\n", false, "\r ", true},
      {"\r\n", true, " \n", true},
      {std::string("\0\x19\x1b\t", 4), true, std::string("\0\x19\x1b\t", 4), false},
      {"", true, "", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.description << " " << ::quoted(c.value));
    std::string v = c.value;
    EXPECT_EQ(blank_what_a_text_cannot_give(v, c.description), c.changed);
    EXPECT_EQ(v, c.blanked);
  }
}

// Blank, tab, LF, VT, FF and CR are white space, as isspace has it in the
// default locale; nothing else is, the bytes next to them included.
TEST(Format, BlankIsWhiteSpaceOnly) {
  const struct {
    std::string text;
    bool blank;
  } cases[] = {
      {"", true},        {" ", true},       {"\t", true},      {"\n", true},        {"\v", true},
      {"\f", true},      {"\r", true},      {" \t\n\v\f\r", true}, {"\b", false},    {"\x0e", false},
      {"\x1f", false},   {"!", false},      {"  x ", false},   {std::string(1, '\0'), false},
      {"\xa0", false},   {"\x85", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(::quoted(c.text));
    EXPECT_EQ(is_blank(c.text), c.blank);
  }
}

std::string appended(std::string out, const char* format, ...) {
  va_list args;
  va_start(args, format);
  append_formatted(out, format, args);
  va_end(args);
  return out;
}

TEST(Format, FormattedAppendsAllOfIt) {
  EXPECT_EQ(appended("in.set:3: ", "%s %d", "no", 7), "in.set:3: no 7");
  EXPECT_EQ(appended("kept", "%s", ""), "kept");
  EXPECT_EQ(formatted("%s:%d: %s", "in.set", 12, "warning"), "in.set:12: warning");
  EXPECT_EQ(formatted("%s", ""), "");
  const std::string long_text(5000, 'z');
  EXPECT_EQ(formatted("<%s>", long_text.c_str()), "<" + long_text + ">");
  EXPECT_EQ(formatted("%c", 'x'), "x");
}

}  // namespace
