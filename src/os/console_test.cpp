#include "console.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(ConsoleHint, OnlyForAProgramAloneOnTheKeyboardAndScreen) {
  // A double click: a new console, this process alone on it.
  EXPECT_TRUE(console_hint_wanted(1, true, true));
  // Started from cmd or PowerShell: the prompt shares the console.
  EXPECT_FALSE(console_hint_wanted(2, true, true));
  EXPECT_FALSE(console_hint_wanted(3, true, true));
  // No console at all (a service, a pipe from another program).
  EXPECT_FALSE(console_hint_wanted(0, false, false));
  EXPECT_FALSE(console_hint_wanted(0, true, true));
  // A console of its own but input or output elsewhere: a script reads
  // the output, or no one can press a key.
  EXPECT_FALSE(console_hint_wanted(1, false, true));
  EXPECT_FALSE(console_hint_wanted(1, true, false));
  EXPECT_FALSE(console_hint_wanted(1, false, false));
}

TEST(ConsoleHint, SaysWhatToDoAndThatItWaits) {
  const std::string text = console_hint_text();
  EXPECT_NE(text.find("command-line program"), std::string::npos);
  EXPECT_NE(text.find("zelvik-editor.html"), std::string::npos);
  EXPECT_NE(text.find("address bar"), std::string::npos);
  EXPECT_NE(text.find("zelvik.exe -3 Quete.pat examples\\sets.txt examples\\quest.txt"), std::string::npos);
  EXPECT_NE(text.find("Press any key"), std::string::npos);
  // Written as it stands to any console: ASCII only, CR LF line ends.
  for (size_t i = 0; i < text.size(); ++i) {
    EXPECT_LT(static_cast<unsigned char>(text[i]), 0x80u) << "at " << i;
    if (text[i] == '\n') {
      EXPECT_TRUE(i > 0 && text[i - 1] == '\r') << "at " << i;
    }
  }
}

}  // namespace
