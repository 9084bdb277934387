// The core's C interface: builds and read-backs over bytes in memory, their
// statuses in the order of the stages, and the one way every call gives
// bytes into a caller's buffer.
#include "zelvik.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <new>
#include <vector>

#include "test_support.h"

namespace {

// What one build gave, held by value: the status, the whole quest file and the warnings, so that a
// test can compare two builds after their inputs are used up.
struct built {
  zelvik_status status;
  std::string bytes;
  diagnostic_log log;
};

// The quest file built over `tpl`: the head the core builds, then the
// template's bytes after it.
built build(zelvik_game g, const std::string& tpl, const test_input& sets, const test_input& details) {
  built b;
  // The '#' filler makes a byte the core failed to write stand out in a comparison with the
  // expected quest.
  std::string head(zelvik_quest_size(g), '#');
  size_t size = 0;
  // The report is taken from the log inside the result, so the warnings of this build travel back
  // to the test with its bytes.
  const zelvik_report report = b.log.report();
  b.status = zelvik_build(g, reinterpret_cast<const unsigned char*>(tpl.data()), tpl.size(), &sets.input,
                          &details.input, reinterpret_cast<unsigned char*>(head.data()), head.size(), &size, &report);
  // This holds for failed builds too: the table of failing inputs below runs through here, so the
  // size must come back whatever stage stops the build.
  EXPECT_EQ(size, head.size());
  // The core gives only the head, and the rest of the file is the template's. With 4096 template
  // bytes and a head of 3101, the last 995 are appended. The test on the size keeps substr from
  // throwing when the template is shorter than the head.
  b.bytes = head + (tpl.size() > size ? tpl.substr(size) : "");
  return b;
}

// Both example files are read once, during static initialisation and before a test runs; the tests
// only make inputs from them.
const std::string kSets = read_file(example_file("sets.txt"));
const std::string kDetails = read_file(example_file("quest.txt"));

TEST(ZelvikApi, QuestSizes) {
  // These two sizes also stand as plain numbers in the tests below (3100 as one byte too few, 3101
  // and 2125 as just enough), so a changed head size has to be changed there as well.
  EXPECT_EQ(zelvik_quest_size(ZELVIK_MHP3RD), 2125u);
  EXPECT_EQ(zelvik_quest_size(ZELVIK_MHFU), 3101u);
  // A value that names no game has size 0, which a caller can tell from a real head size.
  EXPECT_EQ(zelvik_quest_size(static_cast<zelvik_game>(7)), 0u);
  EXPECT_STREQ(zelvik_game_name(ZELVIK_MHFU), "MHFU");
  EXPECT_STREQ(zelvik_game_name(ZELVIK_MHP3RD), "MHP3rd");
}

// Each stage's failure, in the order of the stages: the first one met is
// the status, and nothing after it is read.
TEST(ZelvikApi, BuildStatusesInTheOrderOfTheStages) {
  // 100002 bytes, so that a failure at 70000 comes long after the count has been read and with
  // plenty of text still to come.
  const std::string long_sets = "1\n" + std::string(100000, '\n');
  // In the fail_at columns -1 means that the input does not fail, and -2 picks the over-claiming
  // read set up in the loop. Some rows have trouble in a later stage as well: six sets come with a
  // details input failing at byte 0, and the expected status must still be that of the sets.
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
    // Declared inside the loop and before the inputs, so it starts false for each case and
    // outlives the build that reaches it through the context pointer.
    bool claimed_once = false;
    test_input sets(c.sets, 4096, c.sets_fail_at), details(c.details, 4096, c.details_fail_at);
    if (c.sets_fail_at == -2) {
      // A read that claims one byte more than the room it was given, once.
      sets.input.read = [](void* context, char*, size_t size) {
        bool& claimed = *static_cast<bool*>(context);
        // The second call reports the end of the input, so a reader that believed the first count
        // would finish instead of looping. The literal is 0LL because both returns must have the
        // same type for the lambda's return type to be deduced.
        if (claimed) return 0LL;
        claimed = true;
        // Nothing was put into the buffer, yet the count is one more than its size. A reader that
        // took it at its word would go on to a byte outside its own buffer.
        return static_cast<long long>(size) + 1;
      };
      sets.input.context = &claimed_once;
    }
    const built b = build(ZELVIK_MHFU, pattern_bytes(4096, 1), sets, details);
    EXPECT_EQ(b.status, c.status);
    // When the set file fails, the details must not have been opened to reading at all, so no
    // warning may name their input.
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
  // The letters are matched in their exact case: 'U' is a game and 'u' is not.
  for (char other : {'u', 'h', '\0', '-'}) EXPECT_EQ(zelvik_game_for_option(other), ZELVIK_NO_GAME);
  // The loop relies on the games being numbered from 0 without gaps. Going from game to letter and
  // back also shows that no two games share a letter, as one of them would come back as the other.
  for (int g = 0; g < ZELVIK_GAMES; ++g) {
    EXPECT_EQ(zelvik_game_for_option(zelvik_game_option(static_cast<zelvik_game>(g))), g);
  }
  EXPECT_EQ(zelvik_game_option(ZELVIK_NO_GAME), '\0');
  // The name of no game is a null pointer, not an empty string, so a caller has to check it before
  // printing.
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
    // make_unique without arguments value-initialises the pair, so both records start out zeroed.
    auto records = std::make_unique<std::pair<zelvik_sets, zelvik_details>>();
    // The first pair of inputs was read to its end by the build above; the second reading needs
    // its own.
    test_input sets_again(kSets), details_again(kDetails);
    ASSERT_EQ(zelvik_read_sets(&sets_again.input, &records->first, nullptr), ZELVIK_OK);
    ASSERT_EQ(zelvik_read_details(&details_again.input, &records->second, nullptr), ZELVIK_OK);
    std::string quest = pattern_bytes(6000, 4);
    size_t size = 0;
    // Template and output are the same buffer here. Only the head is written, so the template's
    // tail stays in place and the whole buffer can be compared with the file built from the texts.
    ASSERT_EQ(zelvik_build_records(g, reinterpret_cast<const unsigned char*>(quest.data()), quest.size(),
                                   &records->first, &records->second, reinterpret_cast<unsigned char*>(quest.data()),
                                   quest.size(), &size),
              ZELVIK_OK);
    EXPECT_EQ(size, zelvik_quest_size(g));
    EXPECT_EQ(quest, b.bytes);
  }
  // A bit in `written` says that a field got a value, not that its keyword was seen. In the second
  // case TEMPS: meets abc, which is no number, so only the bits of TITLE and MONSTRE are set.
  // DESCRIPTION: at the end of the text has nothing to take and sets no bit, whereas the empty
  // line after CLIENT: is a value, an empty one, and does.
  const struct {
    std::string text;
    unsigned written;
  } cases[] = {
      {"", 0},
      {"TITLE:\nx\nTEMPS:\nabc\nMONSTRE:\n1f\n", (1u << ZELVIK_TITLE) | (1u << ZELVIK_MONSTRE)},
      {"ETOILES:\n3\nDESCRIPTION:\n", 1u << ZELVIK_ETOILES},
      {"CLIENT:\n\nDESCRIPTION:\nd", (1u << ZELVIK_CLIENT) | (1u << ZELVIK_DESCRIPTION)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    test_input in(c.text);
    // Left uninitialised on purpose of the check: the reader itself has to set `written`, even to
    // 0 for an empty text.
    zelvik_details d;
    ASSERT_EQ(zelvik_read_details(&in.input, &d, nullptr), ZELVIK_OK);
    EXPECT_EQ(d.written, c.written);
  }
  // Three slots are asked for. The empty line uses up slot 0 without a set, BEGIN SET: fills slot
  // 1, and the text ends before slot 2, which is still a successful read.
  test_input two_slots("3\n\nBEGIN SET:\n");
  zelvik_sets s;
  ASSERT_EQ(zelvik_read_sets(&two_slots.input, &s, nullptr), ZELVIK_OK);
  EXPECT_EQ(std::vector<int>(s.found, s.found + 5), (std::vector<int>{0, 1, 0, 0, 0}));
  test_input six("6\n");
  // The same record is used again while found[1] is still 1 from the reading before, so the
  // refused reading must clear the marks and not merely leave them alone.
  EXPECT_EQ(zelvik_read_sets(&six.input, &s, nullptr), ZELVIK_TOO_MANY_SETS);
  EXPECT_EQ(std::vector<int>(s.found, s.found + 5), (std::vector<int>{0, 0, 0, 0, 0}));
}

TEST(ZelvikApi, BadCallsAreRefused) {
  // One empty input serves as both sets and details in call after call, as there is nothing in it
  // to use up.
  test_input empty("");
  unsigned char quest[4000] = {};
  const unsigned char* const tpl = quest;
  size_t size = 0;
  // Each refused call here spoils one argument and keeps the others usable, so the status can be
  // put down to that argument. This one offers 3100 bytes for a head of 3101.
  EXPECT_EQ(zelvik_build(ZELVIK_MHFU, tpl, 4000, &empty.input, &empty.input, quest, 3100, &size, nullptr),
            ZELVIK_BAD_CALL);
  EXPECT_EQ(size, 3101u);  // what it needs, even when it is more than there is
  EXPECT_EQ(zelvik_build(ZELVIK_MHFU, tpl, 4000, &empty.input, &empty.input, nullptr, 4000, &size, nullptr),
            ZELVIK_BAD_CALL);
  EXPECT_EQ(zelvik_build(ZELVIK_MHFU, tpl, 4000, &empty.input, &empty.input, quest, 4000, nullptr, nullptr),
            ZELVIK_BAD_CALL);
  // A null template is refused because its size says 4000; the same null pointer with size 0 is a
  // good call further down.
  EXPECT_EQ(zelvik_build(ZELVIK_MHFU, nullptr, 4000, &empty.input, &empty.input, quest, 4000, &size, nullptr),
            ZELVIK_BAD_CALL);
  EXPECT_EQ(zelvik_build(static_cast<zelvik_game>(2), tpl, 4000, &empty.input, &empty.input, quest, 4000, &size,
                         nullptr),
            ZELVIK_BAD_CALL);
  EXPECT_EQ(zelvik_build(ZELVIK_MHP3RD, tpl, 4000, nullptr, &empty.input, quest, 4000, &size, nullptr),
            ZELVIK_BAD_CALL);
  EXPECT_EQ(zelvik_build(ZELVIK_MHP3RD, tpl, 4000, &empty.input, nullptr, quest, 4000, &size, nullptr),
            ZELVIK_BAD_CALL);
  // The two good calls mark the border of the refusals: a buffer of exactly 2125 bytes is enough,
  // and empty texts are valid inputs.
  EXPECT_EQ(zelvik_build(ZELVIK_MHP3RD, tpl, 4000, &empty.input, &empty.input, quest, 2125, &size, nullptr), ZELVIK_OK);
  EXPECT_EQ(zelvik_build(ZELVIK_MHP3RD, nullptr, 0, &empty.input, &empty.input, quest, 2125, &size, nullptr), ZELVIK_OK);
  char set_text[ZELVIK_SET_TEXT_MAX], details_text[ZELVIK_DETAILS_TEXT_MAX];
  size_t set_size = 0, details_size = 0;
  // The quest's 4000 bytes are more than the 3101 a dump needs, so these refusals come from the
  // missing pointers and not from a short quest.
  EXPECT_EQ(zelvik_dump(ZELVIK_MHFU, quest, 4000, nullptr, 0, nullptr, sizeof set_text, &set_size, details_text,
                        sizeof details_text, &details_size, nullptr),
            ZELVIK_BAD_CALL);
  EXPECT_EQ(zelvik_dump(ZELVIK_MHFU, quest, 4000, nullptr, 0, set_text, sizeof set_text, nullptr, details_text,
                        sizeof details_text, &details_size, nullptr),
            ZELVIK_BAD_CALL);
  EXPECT_EQ(zelvik_dump(ZELVIK_MHFU, quest, 4000, nullptr, 0, set_text, sizeof set_text, &set_size, nullptr,
                        sizeof details_text, &details_size, nullptr),
            ZELVIK_BAD_CALL);
  EXPECT_EQ(zelvik_dump(ZELVIK_MHFU, quest, 4000, nullptr, 0, set_text, sizeof set_text, &set_size, details_text,
                        sizeof details_text, nullptr, nullptr),
            ZELVIK_BAD_CALL);
  EXPECT_EQ(zelvik_dump(ZELVIK_MHFU, nullptr, 4000, nullptr, 0, set_text, sizeof set_text, &set_size, details_text,
                        sizeof details_text, &details_size, nullptr),
            ZELVIK_BAD_CALL);
  zelvik_sets sets{};
  zelvik_details details{};
  EXPECT_EQ(zelvik_read_sets(nullptr, &sets, nullptr), ZELVIK_BAD_CALL);
  EXPECT_EQ(zelvik_read_details(&empty.input, nullptr, nullptr), ZELVIK_BAD_CALL);
  EXPECT_EQ(zelvik_build_records(ZELVIK_MHFU, tpl, 4000, &sets, &details, quest, 3100, &size), ZELVIK_BAD_CALL);
  EXPECT_EQ(zelvik_build_records(ZELVIK_MHFU, tpl, 4000, nullptr, &details, quest, 4000, &size), ZELVIK_BAD_CALL);
  EXPECT_EQ(zelvik_build_records(ZELVIK_MHFU, tpl, 4000, &sets, nullptr, quest, 4000, &size), ZELVIK_BAD_CALL);
  // One claimed byte is enough to make a null template a bad call.
  EXPECT_EQ(zelvik_build_records(ZELVIK_MHFU, nullptr, 1, &sets, &details, quest, 4000, &size), ZELVIK_BAD_CALL);
  EXPECT_EQ(zelvik_build_records(ZELVIK_MHFU, tpl, 4000, &sets, &details, nullptr, 4000, &size), ZELVIK_BAD_CALL);
  EXPECT_EQ(zelvik_build_records(ZELVIK_MHFU, tpl, 4000, &sets, &details, quest, 4000, nullptr), ZELVIK_BAD_CALL);
  EXPECT_EQ(zelvik_build_records(ZELVIK_NO_GAME, tpl, 4000, &sets, &details, quest, 4000, &size), ZELVIK_BAD_CALL);
  EXPECT_EQ(zelvik_write_sets(&sets, set_text, sizeof set_text, nullptr, nullptr), ZELVIK_BAD_CALL);
}

// Every call that writes into a caller's buffer: the size the whole result
// needs always comes back; a buffer too small is left as it was, one of
// that size takes it all, and nothing past it is written.
TEST(ZelvikApi, OneBufferConventionForEveryCall) {
  for (zelvik_game g : {ZELVIK_MHP3RD, ZELVIK_MHFU}) {
    SCOPED_TRACE(g);
    test_input sets(kSets), details(kDetails);
    const built b = build(g, pattern_bytes(6000, 5), sets, details);
    ASSERT_EQ(b.status, ZELVIK_OK);
    const auto* quest = reinterpret_cast<const unsigned char*>(b.bytes.data());
    auto records = std::make_unique<std::pair<zelvik_sets, zelvik_details>>();
    // The records come from the built quest and not from the texts, so building them over that
    // same quest must give its head again.
    ASSERT_EQ(zelvik_decode(g, quest, b.bytes.size(), &records->first, &records->second, nullptr), ZELVIK_OK);
    const size_t head_size = zelvik_quest_size(g);

    // The head of a build: the template's bytes are read, not written.
    std::string head(head_size + 1, '#');
    size_t size = 0;
    EXPECT_EQ(zelvik_build_records(g, quest, b.bytes.size(), &records->first, &records->second,
                                   reinterpret_cast<unsigned char*>(head.data()), head_size - 1, &size),
              ZELVIK_BAD_CALL);
    EXPECT_EQ(size, head_size);
    EXPECT_EQ(head, std::string(head_size + 1, '#'));
    // The refused call left the buffer full of '#', so the same buffer can be used again, now with
    // exactly the room needed.
    ASSERT_EQ(zelvik_build_records(g, quest, b.bytes.size(), &records->first, &records->second,
                                   reinterpret_cast<unsigned char*>(head.data()), head_size, &size),
              ZELVIK_OK);
    EXPECT_EQ(head, b.bytes.substr(0, head_size) + "#");

    // The two texts: neither is written when one does not fit.
    std::string set_text(ZELVIK_SET_TEXT_MAX, '#'), details_text(ZELVIK_DETAILS_TEXT_MAX, '#');
    size_t set_size = 0, details_size = 0;
    ASSERT_EQ(zelvik_write_texts(&records->first, &records->second, set_text.data(), set_text.size(), &set_size,
                                 details_text.data(), details_text.size(), &details_size, nullptr),
              ZELVIK_OK);
    const std::string set_file = set_text.substr(0, set_size), details_file = details_text.substr(0, details_size);
    // The loop below takes one from each length, which for an empty text would wrap round to a
    // huge room; hence assertions that end the test here.
    ASSERT_GT(set_size, 0u);
    ASSERT_GT(details_size, 0u);
    // In each pass one text lacks a single byte of room and the other fits exactly. Both buffers
    // must stay untouched, so both lengths have to be known before either text is written.
    for (const auto& [set_room, details_room] : {std::pair{set_file.size() - 1, details_file.size()},
                                                 std::pair{set_file.size(), details_file.size() - 1}}) {
      std::string s(set_file.size() + 1, '#'), d(details_file.size() + 1, '#');
      size_t ss = 0, ds = 0;
      EXPECT_EQ(zelvik_write_texts(&records->first, &records->second, s.data(), set_room, &ss, d.data(),
                                   details_room, &ds, nullptr),
                ZELVIK_BAD_CALL);
      EXPECT_EQ(ss, set_file.size());
      EXPECT_EQ(ds, details_file.size());
      EXPECT_EQ(s, std::string(set_file.size() + 1, '#'));
      EXPECT_EQ(d, std::string(details_file.size() + 1, '#'));
      EXPECT_EQ(zelvik_dump(g, quest, b.bytes.size(), nullptr, 0, s.data(), set_room, &ss, d.data(), details_room,
                            &ds, nullptr),
                ZELVIK_BAD_CALL);
      EXPECT_EQ(ss, set_file.size());
      EXPECT_EQ(ds, details_file.size());
      EXPECT_EQ(s, std::string(set_file.size() + 1, '#'));
      EXPECT_EQ(d, std::string(details_file.size() + 1, '#'));
    }
    std::string s(set_file.size() + 1, '#'), d(details_file.size() + 1, '#');
    size_t ss = 0, ds = 0;
    ASSERT_EQ(zelvik_dump(g, quest, b.bytes.size(), nullptr, 0, s.data(), set_file.size(), &ss, d.data(),
                          details_file.size(), &ds, nullptr),
              ZELVIK_OK);
    // The guard follows the last byte of the text directly: no terminating NUL is written, and the
    // returned size is the only mark of where the text ends.
    EXPECT_EQ(s, set_file + "#");
    EXPECT_EQ(d, details_file + "#");
    // One text alone, the same way.
    std::string one(set_file.size() + 1, '#');
    EXPECT_EQ(zelvik_write_sets(&records->first, one.data(), set_file.size() - 1, &ss, nullptr), ZELVIK_BAD_CALL);
    EXPECT_EQ(ss, set_file.size());
    EXPECT_EQ(one, std::string(set_file.size() + 1, '#'));
  }
}

// The head is the template's first bytes with the build over them: a
// template shorter than a head is padded with zero bytes, one longer is
// read no further than the head, and the head may be the template's own
// buffer.
TEST(ZelvikApi, TheHeadIsBuiltOverTheTemplatesFirstBytes) {
  for (zelvik_game g : {ZELVIK_MHP3RD, ZELVIK_MHFU}) {
    SCOPED_TRACE(g);
    const size_t head_size = zelvik_quest_size(g);
    auto records = std::make_unique<std::pair<zelvik_sets, zelvik_details>>();
    test_input sets(kSets), details(kDetails);
    ASSERT_EQ(zelvik_read_sets(&sets.input, &records->first, nullptr), ZELVIK_OK);
    ASSERT_EQ(zelvik_read_details(&details.input, &records->second, nullptr), ZELVIK_OK);
    // Builds the head over the first `given` bytes of `tpl`, which may hold more, and returns it
    // without its guard byte. The checks inside are EXPECT ones because a failing ASSERT returns
    // without a value, which a function giving back a string cannot do.
    auto head_over = [&](const std::string& tpl, size_t given) {
      std::string head(head_size + 1, '#');
      size_t size = 0;
      EXPECT_EQ(zelvik_build_records(g, reinterpret_cast<const unsigned char*>(tpl.data()), given, &records->first,
                                     &records->second, reinterpret_cast<unsigned char*>(head.data()), head_size,
                                     &size),
                ZELVIK_OK);
      EXPECT_EQ(size, head_size);
      EXPECT_EQ(head.back(), '#');
      head.pop_back();
      return head;
    };
    // The bytes the build writes are those that come out the same over a
    // template of zero bytes and one of 0xff bytes.
    const std::string zeros = head_over(std::string(head_size, '\0'), head_size);
    const std::string ones = head_over(std::string(head_size, '\xff'), head_size);
    const std::string whole = pattern_bytes(head_size + 50, 9);
    // For a head of 3101 the sizes are 0, 1, 1550, 3100, 3101 and 3151: nothing, a part, one byte
    // short, an exact fit and more than is needed.
    for (size_t given : {size_t{0}, size_t{1}, head_size / 2, head_size - 1, head_size, whole.size()}) {
      SCOPED_TRACE(given);
      std::string want(head_size, '\0');
      for (size_t at = 0; at < head_size; ++at) {
        // A written byte is the same over either template; any other is the template's if it was
        // given, else zero. With one byte given, an unwritten byte 0 is whole[0] and an unwritten
        // byte 1 is 0.
        want[at] = zeros[at] == ones[at] ? zeros[at] : at < given ? whole[at] : '\0';
      }
      // Only the bytes given are read: past them the template could hold
      // anything.
      std::string tpl = whole.substr(0, given) + std::string(head_size, '\x55');
      EXPECT_EQ(head_over(tpl, given), want);
      std::string in_place = tpl;
      size_t size = 0;
      // In place, the padding has to overwrite what lies between `given` and the end of the head,
      // while the bytes after the head must be kept.
      ASSERT_EQ(zelvik_build_records(g, reinterpret_cast<const unsigned char*>(in_place.data()), given,
                                     &records->first, &records->second,
                                     reinterpret_cast<unsigned char*>(in_place.data()), head_size, &size),
                ZELVIK_OK);
      EXPECT_EQ(in_place.substr(0, head_size), want);
      EXPECT_EQ(in_place.substr(head_size), tpl.substr(head_size));
    }
    // If the two heads were equal, no template byte would show through and the comparisons above
    // would prove nothing about copying.
    EXPECT_NE(zeros, ones);
  }
}

// A build carries nothing over from the builds before it, failed or not.
TEST(ZelvikApi, BuildsAreIndependent) {
  const std::string tpl = pattern_bytes(5000, 2);
  test_input sets(kSets), details(kDetails);
  const built first = build(ZELVIK_MHP3RD, tpl, sets, details);
  ASSERT_EQ(first.status, ZELVIK_OK);
  // The first 20 bytes end with TORSE:, so the read fails after a set has been begun and before
  // its numbers. That leaves a half-read set which the next build must not pick up.
  test_input bad_sets("3\n\nBEGIN SET:\nTORSE:\n1 2 x\n", 1, 20), other("TITLE:\nother\n");
  EXPECT_EQ(build(ZELVIK_MHP3RD, tpl, bad_sets, other).status, ZELVIK_NO_SET_FILE);
  test_input sets_again(kSets), details_again(kDetails);
  const built again = build(ZELVIK_MHP3RD, tpl, sets_again, details_again);
  EXPECT_EQ(again.status, ZELVIK_OK);
  EXPECT_EQ(again.bytes, first.bytes);
  // The warnings must match too, so nothing kept for reporting may carry over either.
  EXPECT_EQ(again.log.warnings, first.log.warnings);
}

// Running out of memory anywhere in a build is a status, not the end of
// the caller.
TEST(ZelvikApi, RunningOutOfMemoryIsAStatus) {
  // The second line has to be one that draws a warning, since the throw happens in the report's
  // callback; a set text without warnings would never reach it.
  test_input sets("1\nnot a header\n"), details("");
  std::string quest(3101, '\0');
  // The exception starts in the caller's own callback and passes through the core, which must turn
  // it into a status before it leaves the C interface.
  const zelvik_report report{[](void*, const zelvik_diagnostic*) { throw std::bad_alloc(); }, nullptr, 0};
  size_t size = 0;
  EXPECT_EQ(zelvik_build(ZELVIK_MHFU, nullptr, 0, &sets.input, &details.input,
                         reinterpret_cast<unsigned char*>(quest.data()), quest.size(), &size, &report),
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
                          set_text, sizeof set_text, &set_size, details_text, sizeof details_text, &details_size,
                          &report),
              ZELVIK_OK);
    EXPECT_EQ(log.warnings, "");
    // The strings are made with the returned sizes because the dumped texts carry no terminator.
    test_input sets_back(std::string(set_text, set_size)), details_back(std::string(details_text, details_size));
    // The template is the quest itself, so bytes that the texts say nothing about are kept, and
    // those they do describe must come out as they were.
    const built again = build(g, b.bytes, sets_back, details_back);
    EXPECT_EQ(again.status, ZELVIK_OK);
    EXPECT_EQ(again.bytes, b.bytes);
    // One byte less than a head is a status of its own and not a bad call: the arguments are well
    // formed, only the quest is too short.
    EXPECT_EQ(zelvik_dump(g, reinterpret_cast<const unsigned char*>(b.bytes.data()), zelvik_quest_size(g) - 1,
                          nullptr, 0, set_text, sizeof set_text, &set_size, details_text, sizeof details_text,
                          &details_size, &report),
              ZELVIK_QUEST_TOO_SHORT);
  }
}

}  // namespace
