// Reading a quest back, in process: a decoded quest builds the same bytes
// again, whatever they are, and a dump's texts build the same quest, with
// the read-back's warnings where its texts cannot give the bytes.
#include "quest_dump.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>

#include "test_support.h"

namespace {

const zelvik_game kGameIds[] = {ZELVIK_MHP3RD, ZELVIK_MHFU};

// The template is taken by value and built in place, so the caller's copy is unchanged. A failed
// build is recorded without stopping, and the quest is returned either way.
std::string built(zelvik_game g, std::string quest, const std::string& sets, const std::string& details,
                  diagnostic_log* log = nullptr) {
  test_input set_in(sets), details_in(details);
  diagnostic_log ignored;
  const zelvik_report report = (log != nullptr ? log : &ignored)->report();
  EXPECT_EQ(zelvik_build(g, reinterpret_cast<unsigned char*>(quest.data()), quest.size(), &set_in.input,
                         &details_in.input, &report),
            ZELVIK_OK);
  return quest;
}

struct dumped {
  zelvik_status status;
  std::string sets, details;
  diagnostic_log log;
};

// The buffers have the interface's maximum sizes and are cut to the sizes the dump reports. These
// start at zero, so a dump that sets none gives empty texts. The report is taken from the log
// inside the returned object, where the caller then finds the warnings.
std::unique_ptr<dumped> dump(zelvik_game g, const std::string& quest) {
  auto d = std::make_unique<dumped>();
  std::string sets(ZELVIK_SET_TEXT_MAX, '\0'), details(ZELVIK_DETAILS_TEXT_MAX, '\0');
  size_t set_size = 0, details_size = 0;
  const zelvik_report report = d->log.report();
  d->status = zelvik_dump(g, reinterpret_cast<const unsigned char*>(quest.data()), quest.size(), sets.data(), &set_size,
                          details.data(), &details_size, &report);
  d->sets = sets.substr(0, set_size);
  d->details = details.substr(0, details_size);
  return d;
}

// Any bytes at all, decoded and built again, come back unchanged.
TEST(QuestDecode, RecordsBuildTheBytesTheyWereReadFrom) {
  for (zelvik_game g : kGameIds) {
    for (unsigned seed : {1u, 2u, 3u}) {
      SCOPED_TRACE(testing::Message() << g << " " << seed);
      // The 100 bytes past the quest's own size show that a longer file is accepted and its tail
      // left as it was.
      const std::string quest = pattern_bytes(zelvik_quest_size(g) + 100, seed);
      auto records = std::make_unique<std::pair<zelvik_sets, zelvik_details>>();
      diagnostic_log log;
      const zelvik_report report = log.report();
      ASSERT_EQ(zelvik_decode(g, reinterpret_cast<const unsigned char*>(quest.data()), quest.size(), &records->first,
                              &records->second, &report),
                ZELVIK_OK);
      for (int found : records->first.found) EXPECT_EQ(found, 1);
      // The build runs over a copy of the quest, so bytes outside the fields compare equal and a
      // mismatch is a byte written with another value.
      std::string again = quest;
      ASSERT_EQ(zelvik_build_records(g, reinterpret_cast<unsigned char*>(again.data()), again.size(), &records->first,
                                     &records->second),
                ZELVIK_OK);
      // The monster bytes are one field: only the first can come back.
      std::string want = quest;
      for (int place = 1; place < 4; ++place) {
        want[zelvik_field_offset(g, ZELVIK_MONSTRE, 0, place)] = quest[zelvik_field_offset(g, ZELVIK_MONSTRE, 0, 0)];
      }
      EXPECT_EQ(again, want);
      // This expects exactly one warning, so each seed has to give monster bytes that are not all
      // the same.
      EXPECT_EQ(log.warnings, "q.pat: warning: MONSTRE: the four monster bytes differ; the first, at offset " +
                                  std::to_string(zelvik_field_offset(g, ZELVIK_MONSTRE, 0, 0)) + ", is written\n");
    }
  }
}

// One row of the round trip: `details` is built, `edit` changes the quest's bytes, and the dump of
// the result is compared with the last two members.
struct dump_case {
  const char* name;
  std::string details;            // built onto a zero template with no sets
  std::function<void(std::string&, zelvik_game)> edit;  // then the quest is changed so
  std::string dumped_details;     // what the dump writes (empty: the details file itself)
  // Left empty, it also asks that the dumped texts build the edited quest again, byte for byte.
  std::string warnings;
};

// Overwrites without changing the quest's size. Bytes after the new ones stay: "ok", a zero and
// "zz" put over "Time out" leave "out" behind them.
void put_at(std::string& quest, zelvik_game g, zelvik_field_id f, const std::string& bytes) {
  quest.replace(static_cast<size_t>(zelvik_field_offset(g, f, 0, 0)), bytes.size(), bytes);
}

// The first case expects the dump to equal this text, so the order of the keywords, the lower-case
// hex and the line ends must be those the dump writes.
const std::string kDetails =
    "TITLE:\nT\nTEMPS:\n50\nMONSTRE:\n1f\nETOILES:\n6\nCLIENT:\nGuild\nPMONSTRE:\nRathalos\nWIN:\nSlay it\n"
    "FAIL:\nTime out\nDESCRIPTION:\nLine one\nLine two\n";

// Replaces the one line after the keyword and keeps its line end. The keyword must be in the text,
// as a failed search is not caught.
std::string with_line(std::string text, const std::string& keyword, const std::string& value) {
  const size_t at = text.find(keyword + "\n") + keyword.size() + 1;
  return text.replace(at, text.find('\n', at) - at, value);
}

// Strings holding a zero byte are given their length, or they would end at it: 10001 is 0x2711,
// stored low byte first as 11 27 00. The last row needs no edit, since 70000 * 1800 is 126000000,
// whose low 24 bits are 8559488.
std::vector<dump_case> dump_cases() {
  auto none = [](std::string&, zelvik_game) {};
  return {
      {"the details file as the dump writes it", kDetails, none, "", ""},
      {"a CR inside a title", kDetails, [](std::string& q, zelvik_game g) { put_at(q, g, ZELVIK_TITLE, "A\rB"); },
       with_line(kDetails, "TITLE:", "A\rB"), ""},
      {"a title that ends in CR", kDetails, [](std::string& q, zelvik_game g) { put_at(q, g, ZELVIK_TITLE, "AB\r"); },
       with_line(kDetails, "TITLE:", "AB "),
       "q.pat: warning: TITLE: a byte a details file cannot give (line end, CR or Ctrl-Z) is written as a blank\n"},
      {"a stored time of 10001", kDetails,
       [](std::string& q, zelvik_game g) { put_at(q, g, ZELVIK_TEMPS, std::string("\x11\x27\x00", 3)); },
       with_line(kDetails, "TEMPS:", "6"),
       "q.pat: warning: TEMPS: the time 10001 is no whole number of 1800 in 24 bits; written as the nearest, 6\n"},
      {"a client of 17 bytes", kDetails,
       [](std::string& q, zelvik_game g) { put_at(q, g, ZELVIK_CLIENT, std::string(17, 'c')); },
       with_line(kDetails, "CLIENT:", std::string(16, 'c')),
       "q.pat: warning: CLIENT: the text is longer than a details file can give; cut to 16 bytes\n"},
      {"bytes after a text's terminator", kDetails,
       [](std::string& q, zelvik_game g) { put_at(q, g, ZELVIK_FAIL, std::string("ok\0zz", 5)); },
       with_line(kDetails, "FAIL:", "ok"), "q.pat: warning: FAIL: bytes after the end of the text are left out\n"},
      {"a time of many minutes", with_line(kDetails, "TEMPS:", "70000"), none, "",
       "q.pat: warning: TEMPS: the time 8559488 is not a whole number of 1800; written as 70000, whose 1800-fold has "
       "the same low 24 bits\n"},
  };
}

TEST(QuestDump, TextsBuildTheQuestTheyWereReadFrom) {
  for (zelvik_game g : kGameIds) {
    for (const dump_case& c : dump_cases()) {
      SCOPED_TRACE(testing::Message() << g << " " << c.name);
      // The set text announces no sets, so the slots keep the template's zeros and the case is
      // about the details alone.
      std::string quest = built(g, std::string(zelvik_quest_size(g), '\0'), "0\n", c.details);
      c.edit(quest, g);
      const auto d = dump(g, quest);
      ASSERT_EQ(d->status, ZELVIK_OK);
      EXPECT_EQ(d->details, c.dumped_details.empty() ? c.details : c.dumped_details);
      EXPECT_EQ(d->log.warnings, c.warnings);
      if (c.warnings.empty()) {
        // Left out for cases with warnings, because a text that was cut or blanked cannot give the
        // edited bytes back.
        EXPECT_EQ(built(g, std::string(zelvik_quest_size(g), '\0'), d->sets, d->details), quest);
      }
    }
  }
}

TEST(QuestDump, SetsOfAnyBytesBuildAgain) {
  for (zelvik_game g : kGameIds) {
    SCOPED_TRACE(g);
    const std::string quest = pattern_bytes(zelvik_quest_size(g), 7);
    const auto d = dump(g, quest);
    ASSERT_EQ(d->status, ZELVIK_OK);
    // The count line says 5 because decoding marks every slot as found, whatever its bytes.
    EXPECT_EQ(d->sets.substr(0, 14), "5\nBEGIN SET: 1");
    diagnostic_log log;
    // Built onto zeros, not onto the quest, so a value the texts failed to carry shows up as a
    // difference. The details text is empty, hence only set values are compared below.
    const std::string again = built(g, std::string(zelvik_quest_size(g), '\0'), d->sets, "", &log);
    // Every value of every slot, where the table says the quest keeps it.
    for (int f = ZELVIK_TORSE; f <= ZELVIK_OBJETS; ++f) {
      const zelvik_field* field = zelvik_field_info(static_cast<zelvik_field_id>(f));
      // An item is two numbers, its id and its quantity, so its positions are twice the field's
      // values.
      const int positions = f == ZELVIK_OBJETS ? 2 * field->values : field->values;
      for (int slot = 0; slot < kSlots; ++slot) {
        for (int p = 0; p < positions; ++p) {
          const size_t at = static_cast<size_t>(zelvik_field_offset(g, field->id, slot, p));
          // Position 0 has a width of its own because the weapon's first value takes one byte
          // where the others take two.
          const size_t n = static_cast<size_t>(p == 0 ? field->first_value_bytes : field->value_bytes);
          EXPECT_EQ(again.substr(at, n), quest.substr(at, n)) << field->key << " " << slot << " " << p;
        }
      }
    }
    // A skipped slot would mean that the dump wrote a block header the set reader does not accept.
    EXPECT_EQ(log.skipped, "");
  }
}

TEST(QuestDump, ShortQuestsAreRefused) {
  for (zelvik_game g : kGameIds) {
    // One byte short is already too short; the quest's size itself is accepted by the tests above.
    EXPECT_EQ(dump(g, std::string(zelvik_quest_size(g) - 1, 'q'))->status, ZELVIK_QUEST_TOO_SHORT);
    char set_text[ZELVIK_SET_TEXT_MAX], details_text[ZELVIK_DETAILS_TEXT_MAX];
    size_t set_size, details_size;
    // A null quest of size 0 and a null report must give the same refusal. The outputs are not
    // initialised, so they are not looked at afterwards.
    EXPECT_EQ(zelvik_dump(g, nullptr, 0, set_text, &set_size, details_text, &details_size, nullptr),
              ZELVIK_QUEST_TOO_SHORT);
    zelvik_sets sets;
    zelvik_details details;
    EXPECT_EQ(zelvik_decode(g, nullptr, 0, &sets, &details, nullptr), ZELVIK_QUEST_TOO_SHORT);
  }
}

}  // namespace
