// The core's C interface: builds and read-backs over bytes in memory, their
// statuses in the order of the stages, and the messages of every status.
#include "zelvik.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <new>
#include <vector>

#include "test_support.h"

namespace {

struct built {
  zelvik_status status;
  std::string bytes;
  diagnostic_log log;
};

// Builds onto `tpl` (padded to the quest's size, as the caller must).
built build(zelvik_game g, std::string tpl, const test_input& sets, const test_input& details) {
  built b;
  if (tpl.size() < zelvik_quest_size(g)) tpl.resize(zelvik_quest_size(g), '\0');
  const zelvik_report report = b.log.report();
  b.status = zelvik_build(g, reinterpret_cast<unsigned char*>(tpl.data()), tpl.size(), &sets.input, &details.input,
                          &report);
  b.bytes = tpl;
  return b;
}

const std::string kSets = read_file(example_file("sets.txt"));
const std::string kDetails = read_file(example_file("quest.txt"));

TEST(ZelvikApi, QuestSizes) {
  EXPECT_EQ(zelvik_quest_size(ZELVIK_MHP3RD), 2125u);
  EXPECT_EQ(zelvik_quest_size(ZELVIK_MHFU), 3101u);
  EXPECT_EQ(zelvik_quest_size(static_cast<zelvik_game>(7)), 0u);
  EXPECT_STREQ(zelvik_game_name(ZELVIK_MHFU), "MHFU");
  EXPECT_STREQ(zelvik_game_banner(ZELVIK_MHP3RD), "---- MHP3rd Training Quest---- \n");
  EXPECT_EQ(zelvik_game_banner(static_cast<zelvik_game>(7)), nullptr);
}

// Each stage's failure, in the order of the stages: the first one met is
// the status, and nothing after it is read.
TEST(ZelvikApi, BuildStatusesInTheOrderOfTheStages) {
  const std::string long_sets = "1\n" + std::string(100000, '\n');
  const struct {
    const char* name;
    std::string sets;
    int64_t sets_fail_at;
    std::string details;
    int64_t details_fail_at;
    zelvik_status status;
  } cases[] = {
      {"complete", kSets, -1, kDetails, -1, ZELVIK_OK},
      {"more than five sets", "6\n", -1, kDetails, 0, ZELVIK_TOO_MANY_SETS},
      {"set file fails part-way", long_sets, 70000, "no keyword\n", -1, ZELVIK_NO_SET_FILE},
      {"set file fails at once", kSets, 0, kDetails, -1, ZELVIK_NO_SET_FILE},
      {"details file fails part-way", "0\n", -1, kDetails, 40, ZELVIK_NO_DETAILS_FILE},
      {"set file gives more than it was asked for", kSets, -2, kDetails, -1, ZELVIK_NO_SET_FILE},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    bool claimed_once = false;
    test_input sets(c.sets, 4096, c.sets_fail_at), details(c.details, 4096, c.details_fail_at);
    if (c.sets_fail_at == -2) {
      // A read that claims one byte more than the room it was given, once.
      sets.input.read = [](void* context, char*, size_t size) {
        bool& claimed = *static_cast<bool*>(context);
        if (claimed) return 0LL;
        claimed = true;
        return static_cast<long long>(size) + 1;
      };
      sets.input.context = &claimed_once;
    }
    const built b = build(ZELVIK_MHFU, pattern_bytes(4096, 1), sets, details);
    EXPECT_EQ(b.status, c.status);
    if (c.status == ZELVIK_NO_SET_FILE) {
      EXPECT_EQ(b.log.warnings.find("in.quest"), std::string::npos);
    }
  }
}

// The games by their option letters, and what the command line needs of
// each.
TEST(ZelvikApi, GamesByOptionLetter) {
  EXPECT_EQ(zelvik_game_for_option('3'), ZELVIK_MHP3RD);
  EXPECT_EQ(zelvik_game_for_option('U'), ZELVIK_MHFU);
  for (char other : {'u', 'h', '\0', '-'}) EXPECT_EQ(zelvik_game_for_option(other), ZELVIK_NO_GAME);
  for (int g = 0; g < ZELVIK_GAMES; ++g) {
    EXPECT_EQ(zelvik_game_for_option(zelvik_game_option(static_cast<zelvik_game>(g))), g);
  }
  EXPECT_EQ(zelvik_game_option(ZELVIK_NO_GAME), '\0');
  EXPECT_STREQ(zelvik_game_template_path(ZELVIK_MHP3RD), "template/template.bin");
  EXPECT_STREQ(zelvik_game_template_path(ZELVIK_MHFU), "template/template_mhfu.bin");
  EXPECT_EQ(zelvik_game_template_path(ZELVIK_NO_GAME), nullptr);
  EXPECT_EQ(zelvik_game_name(ZELVIK_NO_GAME), nullptr);
}

// A build from the texts is their reading into records and a build from
// those, to the byte; the records say what the texts gave.
TEST(ZelvikApi, BuildFromTextsIsReadingThenBuildingFromRecords) {
  for (zelvik_game g : {ZELVIK_MHP3RD, ZELVIK_MHFU}) {
    SCOPED_TRACE(g);
    test_input sets(kSets), details(kDetails);
    const built b = build(g, pattern_bytes(6000, 4), sets, details);
    ASSERT_EQ(b.status, ZELVIK_OK);
    auto records = std::make_unique<std::pair<zelvik_sets, zelvik_details>>();
    test_input sets_again(kSets), details_again(kDetails);
    ASSERT_EQ(zelvik_read_sets(&sets_again.input, &records->first, nullptr), ZELVIK_OK);
    ASSERT_EQ(zelvik_read_details(&details_again.input, &records->second, nullptr), ZELVIK_OK);
    std::string quest = pattern_bytes(6000, 4);
    ASSERT_EQ(zelvik_build_records(g, reinterpret_cast<unsigned char*>(quest.data()), quest.size(), &records->first,
                                   &records->second),
              ZELVIK_OK);
    EXPECT_EQ(quest, b.bytes);
  }
  const struct {
    std::string text;
    unsigned written;
  } cases[] = {
      {"", 0},
      {"TITLE:\nx\nTEMPS:\nabc\nMONSTRE:\n1f\n", (1u << ZELVIK_TITLE) | (1u << ZELVIK_MONSTER)},
      {"ETOILES:\n3\nDESCRIPTION:\n", 1u << ZELVIK_STARS},
      {"CLIENT:\n\nDESCRIPTION:\nd", (1u << ZELVIK_CLIENT) | (1u << ZELVIK_DESCRIPTION)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    test_input in(c.text);
    zelvik_details d;
    ASSERT_EQ(zelvik_read_details(&in.input, &d, nullptr), ZELVIK_OK);
    EXPECT_EQ(d.written, c.written);
  }
  test_input two_slots("3\n\nBEGIN SET:\n");
  zelvik_sets s;
  ASSERT_EQ(zelvik_read_sets(&two_slots.input, &s, nullptr), ZELVIK_OK);
  EXPECT_EQ(std::vector<int>(s.found, s.found + 5), (std::vector<int>{0, 1, 0, 0, 0}));
  test_input six("6\n");
  EXPECT_EQ(zelvik_read_sets(&six.input, &s, nullptr), ZELVIK_TOO_MANY_SETS);
  EXPECT_EQ(std::vector<int>(s.found, s.found + 5), (std::vector<int>{0, 0, 0, 0, 0}));
}

TEST(ZelvikApi, BadCallsAreRefused) {
  test_input empty("");
  unsigned char quest[4000] = {};
  EXPECT_EQ(zelvik_build(ZELVIK_MHFU, quest, 3100, &empty.input, &empty.input, nullptr), ZELVIK_BAD_CALL);
  EXPECT_EQ(zelvik_build(ZELVIK_MHFU, nullptr, 4000, &empty.input, &empty.input, nullptr), ZELVIK_BAD_CALL);
  EXPECT_EQ(zelvik_build(static_cast<zelvik_game>(2), quest, 4000, &empty.input, &empty.input, nullptr),
            ZELVIK_BAD_CALL);
  EXPECT_EQ(zelvik_build(ZELVIK_MHP3RD, quest, 4000, nullptr, &empty.input, nullptr), ZELVIK_BAD_CALL);
  EXPECT_EQ(zelvik_build(ZELVIK_MHP3RD, quest, 2125, &empty.input, &empty.input, nullptr), ZELVIK_OK);
  char set_text[ZELVIK_SET_TEXT_MAX], details_text[ZELVIK_DETAILS_TEXT_MAX];
  size_t set_size = 0, details_size = 0;
  EXPECT_EQ(zelvik_dump(ZELVIK_MHFU, quest, 4000, nullptr, 0, nullptr, &set_size, details_text, &details_size, nullptr),
            ZELVIK_BAD_CALL);
  EXPECT_EQ(zelvik_dump(ZELVIK_MHFU, quest, 4000, nullptr, 0, set_text, nullptr, details_text, &details_size, nullptr),
            ZELVIK_BAD_CALL);
  EXPECT_EQ(zelvik_dump(ZELVIK_MHFU, quest, 4000, nullptr, 0, set_text, &set_size, nullptr, &details_size, nullptr),
            ZELVIK_BAD_CALL);
  EXPECT_EQ(zelvik_dump(ZELVIK_MHFU, nullptr, 4000, nullptr, 0, set_text, &set_size, details_text, &details_size, nullptr),
            ZELVIK_BAD_CALL);
  zelvik_sets sets;
  zelvik_details details;
  EXPECT_EQ(zelvik_read_sets(nullptr, &sets, nullptr), ZELVIK_BAD_CALL);
  EXPECT_EQ(zelvik_read_details(&empty.input, nullptr, nullptr), ZELVIK_BAD_CALL);
  EXPECT_EQ(zelvik_build_records(ZELVIK_MHFU, quest, 3100, &sets, &details), ZELVIK_BAD_CALL);
  EXPECT_EQ(zelvik_write_sets(&sets, set_text, sizeof set_text, nullptr, nullptr), ZELVIK_BAD_CALL);
}

// A build carries nothing over from the builds before it, failed or not.
TEST(ZelvikApi, BuildsAreIndependent) {
  const std::string tpl = pattern_bytes(5000, 2);
  test_input sets(kSets), details(kDetails);
  const built first = build(ZELVIK_MHP3RD, tpl, sets, details);
  ASSERT_EQ(first.status, ZELVIK_OK);
  test_input bad_sets("3\n\nBEGIN SET:\nTORSE:\n1 2 x\n", 1, 20), other("TITLE:\nother\n");
  EXPECT_EQ(build(ZELVIK_MHP3RD, tpl, bad_sets, other).status, ZELVIK_NO_SET_FILE);
  test_input sets_again(kSets), details_again(kDetails);
  const built again = build(ZELVIK_MHP3RD, tpl, sets_again, details_again);
  EXPECT_EQ(again.status, ZELVIK_OK);
  EXPECT_EQ(again.bytes, first.bytes);
  EXPECT_EQ(again.log.warnings, first.log.warnings);
}

// Running out of memory anywhere in a build is a status, not the end of
// the caller.
TEST(ZelvikApi, RunningOutOfMemoryIsAStatus) {
  test_input sets("1\nnot a header\n"), details("");
  std::string quest(3101, '\0');
  const zelvik_report report{[](void*, const zelvik_diagnostic*) { throw std::bad_alloc(); }, nullptr, 0};
  EXPECT_EQ(zelvik_build(ZELVIK_MHFU, reinterpret_cast<unsigned char*>(quest.data()), quest.size(), &sets.input,
                         &details.input, &report),
            ZELVIK_OUT_OF_MEMORY);
}

// A quest read back and built again from its texts onto the same bytes
// gives those bytes; what is too short to read back says so.
TEST(ZelvikApi, DumpGivesTextsThatBuildTheSameBytes) {
  for (zelvik_game g : {ZELVIK_MHP3RD, ZELVIK_MHFU}) {
    SCOPED_TRACE(g);
    test_input sets(kSets), details(kDetails);
    const built b = build(g, pattern_bytes(6000, 3), sets, details);
    ASSERT_EQ(b.status, ZELVIK_OK);
    char set_text[ZELVIK_SET_TEXT_MAX], details_text[ZELVIK_DETAILS_TEXT_MAX];
    size_t set_size = 0, details_size = 0;
    diagnostic_log log;
    const zelvik_report report = log.report();
    ASSERT_EQ(zelvik_dump(g, reinterpret_cast<const unsigned char*>(b.bytes.data()), b.bytes.size(), nullptr, 0,
                          set_text, &set_size, details_text, &details_size, &report),
              ZELVIK_OK);
    EXPECT_EQ(log.warnings, "");
    test_input sets_back(std::string(set_text, set_size)), details_back(std::string(details_text, details_size));
    const built again = build(g, b.bytes, sets_back, details_back);
    EXPECT_EQ(again.status, ZELVIK_OK);
    EXPECT_EQ(again.bytes, b.bytes);
    EXPECT_EQ(zelvik_dump(g, reinterpret_cast<const unsigned char*>(b.bytes.data()), zelvik_quest_size(g) - 1,
                          nullptr, 0, set_text, &set_size, details_text, &details_size, &report),
              ZELVIK_QUEST_TOO_SHORT);
  }
}

std::string message(zelvik_status s, zelvik_game g, const char* path, long long size = 0) {
  char buffer[256];
  const size_t n = zelvik_format_message(s, g, path, size, buffer, sizeof buffer);
  EXPECT_LT(n, sizeof buffer);
  return std::string(buffer, n);
}

TEST(ZelvikApi, EveryStatusHasItsMessageStreamAndExitStatus) {
  const struct {
    zelvik_status status;
    zelvik_game game;
    const char* text;
    int stream;
    int exit_status;
  } cases[] = {
      {ZELVIK_OK, ZELVIK_MHP3RD, "Done\n", 1, 0},
      {ZELVIK_MISSING_ARGUMENTS, ZELVIK_MHFU, "Argument(s) manquant(s)\n", 1, 255},
      {ZELVIK_NO_TEMPLATE, ZELVIK_MHP3RD, "Fichier template/template.bin inexistant\n", 1, 250},
      {ZELVIK_NO_TEMPLATE, ZELVIK_MHFU, "Fichier template/template_mhfu.bin inexistant\n", 1, 250},
      {ZELVIK_CANNOT_CREATE, ZELVIK_MHP3RD, "Fichier quete inexistant\n", 1, 253},
      {ZELVIK_CANNOT_CREATE, ZELVIK_MHFU, "Impossible de créer {game}.pat\n", 1, 253},
      {ZELVIK_NO_SET_FILE, ZELVIK_MHFU, "Fichier set inexistant\n", 1, 252},
      {ZELVIK_NO_DETAILS_FILE, ZELVIK_MHFU, "Fichier details quête inexistant\n", 1, 251},
      {ZELVIK_TOO_MANY_SETS, ZELVIK_MHP3RD, "Impossible de mettre plus de 5 sets\n", 1, 1},
      {ZELVIK_CANNOT_WRITE, ZELVIK_MHP3RD, "Impossible d'écrire {game}.pat\n", 1, 249},
      {ZELVIK_OUT_OF_MEMORY, ZELVIK_MHP3RD, "zelvik: out of memory\n", 2, 249},
      {ZELVIK_QUEST_TOO_SHORT, ZELVIK_MHFU,
       "zelvik-dump: {game}.pat is too short for an MHFU quest file: 12 bytes, at least 3101 needed\n", 2, 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    // A path holding a placeholder's name is shown as it is.
    EXPECT_EQ(message(c.status, c.game, "{game}.pat", 12), c.text);
    EXPECT_EQ(zelvik_message_stream(c.status), c.stream);
    EXPECT_EQ(zelvik_exit_status(c.status), c.exit_status);
  }
  char small[8];
  EXPECT_EQ(zelvik_format_message(ZELVIK_NO_SET_FILE, ZELVIK_MHFU, nullptr, 0, small, sizeof small), 23u);
  EXPECT_STREQ(small, "Fichier");
  // A buffer of exactly the message's length: all but its last byte, then
  // the terminator, and nothing past the buffer.
  char exact[24];
  std::memset(exact, '#', sizeof exact);
  EXPECT_EQ(zelvik_format_message(ZELVIK_NO_SET_FILE, ZELVIK_MHFU, nullptr, 0, exact, 23), 23u);
  EXPECT_EQ(std::string(exact, 24), std::string("Fichier set inexistant") + '\0' + '#');
  EXPECT_EQ(message(ZELVIK_CANNOT_CREATE, ZELVIK_MHFU, "{path}{needed}.pat"), "Impossible de créer {path}{needed}.pat\n");
  // With no game, the places of the game are empty and it needs nothing.
  EXPECT_EQ(message(ZELVIK_QUEST_TOO_SHORT, ZELVIK_NO_GAME, "q.pat", 5),
            "zelvik-dump: q.pat is too short for an  quest file: 5 bytes, at least 0 needed\n");
}

}  // namespace
