// Reading a quest back, in process: a decoded quest builds the same bytes
// again, whatever they are, and a dump's texts build the same quest, with
// the read-back's warnings where its texts cannot give the bytes.
#include "quest_dump.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>

#include "test_support.h"

namespace {

// Takes quests of both games through the read-back and the build in turn and checks that nothing
// changes on the way, except where a warning says so. One path decodes raw bytes to records and
// builds them again; the other dumps a quest to its two texts and builds from those. Table cases
// first build a quest from a details text and then overwrite some of its bytes, so that it can
// hold values no text could give. Results are compared as whole byte strings, or through
// `differing_fields` where only the values have to agree.
const zelvik_game kGameIds[] = {ZELVIK_MHP3RD, ZELVIK_MHFU};

// Builds the two texts onto `quest`, which is a copy of the caller's and serves as both template
// and output. Bytes that the texts do not reach therefore keep the template's values. The warnings
// go to `log` if one is given and are dropped otherwise; the status must be ZELVIK_OK either way.
std::string built(zelvik_game g, std::string quest, const std::string& sets, const std::string& details,
                  diagnostic_log* log = nullptr) {
  test_input set_in(sets), details_in(details);
  diagnostic_log ignored;
  const zelvik_report report = (log != nullptr ? log : &ignored)->report();
  unsigned char* const bytes = reinterpret_cast<unsigned char*>(quest.data());
  size_t head_size = 0;
  // EXPECT and not ASSERT, because gtest's ASSERT macros return without a value and so do not
  // compile in a function that returns a string.
  EXPECT_EQ(zelvik_build(g, bytes, quest.size(), &set_in.input, &details_in.input, bytes, quest.size(), &head_size,
                         &report),
            ZELVIK_OK);
  return quest;
}

// What one dump gave: its status, its two texts and the warnings it reported on the way.
struct dumped {
  zelvik_status status;
  std::string sets, details;
  diagnostic_log log;
};

// Dumps with no template (null, size 0), the form that writes all twenty item pairs of a set. The
// status is handed back unchecked, since the test of short quests wants a failure. The result is
// on the heap, so the log that the report was made from stays at one address when the pointer is
// returned.
std::unique_ptr<dumped> dump(zelvik_game g, const std::string& quest) {
  auto d = std::make_unique<dumped>();
  std::string sets(ZELVIK_SET_TEXT_MAX, '\0'), details(ZELVIK_DETAILS_TEXT_MAX, '\0');
  size_t set_size = 0, details_size = 0;
  const zelvik_report report = d->log.report();
  d->status = zelvik_dump(g, reinterpret_cast<const unsigned char*>(quest.data()), quest.size(), nullptr, 0, sets.data(),
                          sets.size(), &set_size, details.data(), details.size(), &details_size, &report);
  // Cut by the size the dump reports and not at the first zero byte, because a text may hold zero
  // bytes of its own, as the cases with bytes after a terminator do.
  d->sets = sets.substr(0, set_size);
  d->details = details.substr(0, details_size);
  return d;
}

// Any bytes at all, decoded and built again, come back unchanged.
TEST(QuestDecode, RecordsBuildTheBytesTheyWereReadFrom) {
  for (zelvik_game g : kGameIds) {
    for (unsigned seed : {1u, 2u, 3u}) {
      SCOPED_TRACE(testing::Message() << g << " " << seed);
      // The 100 bytes after the quest belong to no field; they must come through the build
      // unchanged too, as the comparison below takes in the whole string.
      const std::string quest = pattern_bytes(zelvik_quest_size(g) + 100, seed);
      auto records = std::make_unique<std::pair<zelvik_sets, zelvik_details>>();
      diagnostic_log log;
      const zelvik_report report = log.report();
      ASSERT_EQ(zelvik_decode(g, reinterpret_cast<const unsigned char*>(quest.data()), quest.size(), &records->first,
                              &records->second, &report),
                ZELVIK_OK);
      // A set read from a quest counts as found whatever its bytes are, so that the build writes
      // all the slots back.
      for (int found : records->first.found) EXPECT_EQ(found, 1);
      std::string again = quest;
      unsigned char* const bytes = reinterpret_cast<unsigned char*>(again.data());
      size_t head_size = 0;
      ASSERT_EQ(zelvik_build_records(g, bytes, again.size(), &records->first, &records->second, bytes, again.size(),
                                     &head_size),
                ZELVIK_OK);
      // The monster bytes are one field: only the first can come back.
      std::string want = quest;
      // The build writes the first place's byte to all four places, so the expected quest has
      // places 1 to 3 overwritten with it before the comparison.
      for (int place = 1; place < 4; ++place) {
        want[zelvik_field_offset(g, ZELVIK_MONSTRE, 0, place)] = quest[zelvik_field_offset(g, ZELVIK_MONSTRE, 0, 0)];
      }
      EXPECT_EQ(again, want);
      // Each number is its own bytes, no more: a text writes it as such.
      auto stored = [&](zelvik_field_id id, int slot, int position, int bytes) {
        uint32_t v = 0;
        const size_t at = static_cast<size_t>(zelvik_field_offset(g, id, slot, position));
        for (int i = bytes - 1; i >= 0; --i) v = v << 8 | static_cast<unsigned char>(quest[at + i]);
        return v;
      };
      // The last slot and the last item lie farthest from the start of the block, so a wrong
      // stride shows here. Item positions count number and quantity in turn: the quantity of item
      // 19 is position 2 * 19 + 1 = 39.
      const zelvik_set_record& s4 = records->first.slots[4];
      EXPECT_EQ(static_cast<uint32_t>(s4.arme[0]), stored(ZELVIK_ARME, 4, 0, 1));
      EXPECT_EQ(static_cast<uint32_t>(s4.arme[5]), stored(ZELVIK_ARME, 4, 5, 2));
      EXPECT_EQ(static_cast<uint32_t>(s4.casque[4]), stored(ZELVIK_CASQUE, 4, 4, 2));
      EXPECT_EQ(static_cast<uint32_t>(s4.objets[19].qty), stored(ZELVIK_OBJETS, 4, 39, 2));
      const zelvik_quest_record& d = records->second.record;
      EXPECT_EQ(static_cast<uint32_t>(d.etoiles), stored(ZELVIK_ETOILES, 0, 0, 1));
      EXPECT_EQ(d.monstre, stored(ZELVIK_MONSTRE, 0, 0, 1));
      // The quest keeps three bytes of the time while the record may hold the full 1800-fold of
      // the minutes, so only the low 24 bits can be compared.
      EXPECT_EQ(static_cast<uint32_t>(d.temps) & 0xffffff, stored(ZELVIK_TEMPS, 0, 0, 3));
      // An exact match, so decoding may say nothing else here: odd times and texts that are too
      // long still fit the records, and are warned of only when a dump has to write them as text.
      EXPECT_EQ(log.warnings, "q.pat: warning: MONSTRE: the four monster bytes differ; the first, at offset " +
                                  std::to_string(zelvik_field_offset(g, ZELVIK_MONSTRE, 0, 0)) + ", is written\n");
    }
  }
}

// One row of the table for TextsBuildTheQuestTheyWereReadFrom. `lost` is compared as a whole list,
// so it must name the fields in the order the differences are reported, each as often as it is
// reported.
struct dump_case {
  const char* name;
  std::string details;            // built onto a zero template with no sets
  std::function<void(std::string&, zelvik_game)> edit;  // then the quest is changed so
  std::string dumped_details;     // what the dump writes (empty: the details file itself; "-": not looked at)
  std::string warnings;
  std::vector<zelvik_field_id> lost;  // the values the texts build otherwise
};

// Overwrites the start of a field and leaves the length of the quest as it is. No terminator is
// added: "ok\0zz" put over "Time out" leaves "ok\0zzout", which is what the matching case expects
// in the dump.
void put_at(std::string& quest, zelvik_game g, zelvik_field_id f, const std::string& bytes) {
  quest.replace(static_cast<size_t>(zelvik_field_offset(g, f, 0, 0)), bytes.size(), bytes);
}

// The two description lines are the last 18 bytes, and the cases that replace the description cut
// the text at `size() - 18`. If its wording changes, that number and the expected tails must
// change as well.
const std::string kDetails =
    "TITLE:\nT\nTEMPS:\n50\nMONSTRE:\n1f\nETOILES:\n6\nCLIENT:\nGuild\nPMONSTRE:\nRathalos\nWIN:\nSlay it\n"
    "FAIL:\nTime out\nDESCRIPTION:\nLine one\nLine two\n";

std::string with_line(std::string text, const std::string& keyword, const std::string& value) {
  const size_t at = text.find(keyword + "\n") + keyword.size() + 1;
  return text.replace(at, text.find('\n', at) - at, value);
}

// Stands for the monster warning, whose offset is the game's.
const std::string kMonster = "{monster}";

std::vector<dump_case> dump_cases() {
  auto none = [](std::string&, zelvik_game) {};
  // The details give 1f, which the build puts in all four places. Writing 20 to the third makes
  // them differ and leaves the first, which the read-back takes, as it was.
  auto monster_places_differ = [](std::string& q, zelvik_game g) {
    q[zelvik_field_offset(g, ZELVIK_MONSTRE, 0, 2)] = 0x20;
  };
  // An empty `lost` means that the odd form in the text still builds the same value. A title
  // ending in CR is written with a second CR, as the reader takes one for the line end. 70000
  // minutes are 126000000, of which 24 bits keep 8559488, and writing 70000 gives those bits
  // again. The time 10001 has no such minutes: (10001 + 900) / 1800 gives 6, which builds 10800,
  // so the time is lost.
  return {
      {"the details file as the dump writes it", kDetails, none, "", "", {}},
      {"a CR inside a title", kDetails, [](std::string& q, zelvik_game g) { put_at(q, g, ZELVIK_TITLE, "A\rB"); },
       with_line(kDetails, "TITLE:", "A\rB"), "", {}},
      {"a title that ends in CR", kDetails, [](std::string& q, zelvik_game g) { put_at(q, g, ZELVIK_TITLE, "AB\r"); },
       with_line(kDetails, "TITLE:", "AB\r\r"), "", {}},
      {"bytes after a text's terminator", kDetails,
       [](std::string& q, zelvik_game g) { put_at(q, g, ZELVIK_FAIL, std::string("ok\0zz", 5)); },
       with_line(kDetails, "FAIL:", std::string("ok\0zzout", 8)), "", {}},
      {"a description with bytes after its terminator", kDetails,
       [](std::string& q, zelvik_game g) { put_at(q, g, ZELVIK_DESCRIPTION, std::string("ab\0\0c", 5)); },
       kDetails.substr(0, kDetails.size() - 18) + std::string("ab\0\0cone\nLine two\n", 18), "", {}},
      {"a stored time of 10001", kDetails,
       [](std::string& q, zelvik_game g) { put_at(q, g, ZELVIK_TEMPS, std::string("\x11\x27\x00", 3)); },
       with_line(kDetails, "TEMPS:", "6"),
       "q.pat: warning: TEMPS: the time 10001 is no whole number of 1800 in 24 bits; written as the nearest, 6\n",
       {ZELVIK_TEMPS}},
      {"a client of 17 bytes", kDetails,
       [](std::string& q, zelvik_game g) { put_at(q, g, ZELVIK_CLIENT, std::string(17, 'c')); },
       with_line(kDetails, "CLIENT:", std::string(16, 'c')),
       "q.pat: warning: CLIENT: the text is longer than a details file can give; cut to 16 bytes\n", {ZELVIK_CLIENT}},
      {"a time of many minutes", with_line(kDetails, "TEMPS:", "70000"), none, "",
       "q.pat: warning: TEMPS: the time 8559488 is not a whole number of 1800; written as 70000, whose 1800-fold has "
       "the same low 24 bits\n",
       {}},
      {"a line end in a title", kDetails, [](std::string& q, zelvik_game g) { put_at(q, g, ZELVIK_TITLE, "a\nb"); },
       with_line(kDetails, "TITLE:", "a b"),
       "q.pat: warning: TITLE: a byte a details file cannot give (line end or Ctrl-Z) is written as a blank\n",
       {ZELVIK_TITLE}},
      {"a CR in the description", kDetails,
       [](std::string& q, zelvik_game g) { put_at(q, g, ZELVIK_DESCRIPTION, "a\rb"); },
       kDetails.substr(0, kDetails.size() - 18) + "a be one\nLine two\n",
       "q.pat: warning: DESCRIPTION: a byte a details file cannot give (CR or Ctrl-Z) is written as a blank\n",
       {ZELVIK_DESCRIPTION}},
      {"all at once, in the order of the details file", kDetails,
       [&](std::string& q, zelvik_game g) {
         // These edits touch separate fields, so their order has no effect on the quest. The
         // warnings must still come in the order of the details file, with the monster's before
         // them.
         put_at(q, g, ZELVIK_DESCRIPTION, "\x1a");
         // Two bytes more than the 28 that a details file can give for this field; the 18 bytes of
         // PMONSTRE below are likewise two more than its 16.
         put_at(q, g, ZELVIK_FAIL, std::string(30, 'f'));
         put_at(q, g, ZELVIK_WIN, "w\n");
         put_at(q, g, ZELVIK_PMONSTRE, std::string(18, 'p'));
         put_at(q, g, ZELVIK_CLIENT, "c\x1a");
         // The length is given because the literal holds zero bytes, at which a plain conversion
         // would stop. The time is 1, and (1 + 900) / 1800 rounds it to 0 minutes.
         put_at(q, g, ZELVIK_TEMPS, std::string("\x01\x00\x00", 3));
         // Two bytes that cannot be written, Ctrl-Z and a line end, yet the expected warnings name
         // TITLE once: the warning is for the field and not for each byte.
         put_at(q, g, ZELVIK_TITLE, "t\x1a\n");
         monster_places_differ(q, g);
       },
       "-",
       kMonster +
       "q.pat: warning: TITLE: a byte a details file cannot give (line end or Ctrl-Z) is written as a blank\n"
       "q.pat: warning: TEMPS: the time 1 is no whole number of 1800 in 24 bits; written as the nearest, 0\n"
       "q.pat: warning: CLIENT: a byte a details file cannot give (line end or Ctrl-Z) is written as a blank\n"
       "q.pat: warning: PMONSTRE: the text is longer than a details file can give; cut to 16 bytes\n"
       "q.pat: warning: WIN: a byte a details file cannot give (line end or Ctrl-Z) is written as a blank\n"
       "q.pat: warning: FAIL: the text is longer than a details file can give; cut to 28 bytes\n"
       "q.pat: warning: DESCRIPTION: a byte a details file cannot give (CR or Ctrl-Z) is written as a blank\n",
       {ZELVIK_TITLE, ZELVIK_TEMPS, ZELVIK_CLIENT, ZELVIK_PMONSTRE, ZELVIK_WIN, ZELVIK_FAIL, ZELVIK_DESCRIPTION}},
  };
}

// Lists the fields whose values differ between two quests, in the order the library reports them.
// Only the size of `a` is passed, so `b` must be at least as long.
std::vector<zelvik_field_id> differing_fields(zelvik_game g, const std::string& a, const std::string& b) {
  std::vector<zelvik_field_id> found;
  EXPECT_EQ(zelvik_differences(
                g, reinterpret_cast<const unsigned char*>(a.data()), reinterpret_cast<const unsigned char*>(b.data()),
                a.size(),
                [](void* context, zelvik_field_id id, int, int) {
                  // The callback is a C function pointer, so the lambda can capture nothing and
                  // reaches the vector through `context`.
                  static_cast<std::vector<zelvik_field_id>*>(context)->push_back(id);
                },
                &found, nullptr),
            ZELVIK_OK);
  return found;
}

// Each quest's texts, built with the quest itself as the template and with
// another, give the quest's values wherever no warning says otherwise; the
// warnings are pinned, words and order.
// The monster number is its first place's byte; any one other place that
// holds another is said, once.
TEST(QuestDecode, EachMonsterPlaceThatDiffersIsSaid) {
  for (zelvik_game g : kGameIds) {
    for (int place = 0; place < 4; ++place) {
      SCOPED_TRACE(testing::Message() << zelvik_game_name(g) << " place " << place);
      std::string quest(zelvik_quest_size(g), '\0');
      // All four places start equal, so the round with place 0 is the one without a difference and
      // must give no warning.
      for (int p = 0; p < 4; ++p) quest[zelvik_field_offset(g, ZELVIK_MONSTRE, 0, p)] = '\x2a';
      if (place > 0) quest[zelvik_field_offset(g, ZELVIK_MONSTRE, 0, place)] = '\x2b';
      auto records = std::make_unique<std::pair<zelvik_sets, zelvik_details>>();
      diagnostic_log log;
      const zelvik_report report = log.report();
      ASSERT_EQ(zelvik_decode(g, reinterpret_cast<const unsigned char*>(quest.data()), quest.size(), &records->first,
                              &records->second, &report),
                ZELVIK_OK);
      // Still 2a in every round, as the odd byte is never put in the first place.
      EXPECT_EQ(records->second.record.monstre, 0x2au);
      EXPECT_EQ(log.warnings, place == 0 ? ""
                                         : "q.pat: warning: MONSTRE: the four monster bytes differ; the first, at "
                                           "offset " + std::to_string(zelvik_field_offset(g, ZELVIK_MONSTRE, 0, 0)) +
                                               ", is written\n");
    }
  }
}

// Compares two builds onto the same template, one from the dump's texts and one from the decoded
// records. The records lose nothing but differing monster places, so any field that differs
// between the builds was lost in the text, and must be one listed in `lost`.
TEST(QuestDump, TextsBuildTheQuestTheyWereReadFrom) {
  for (zelvik_game g : kGameIds) {
    for (const dump_case& c : dump_cases()) {
      SCOPED_TRACE(testing::Message() << g << " " << c.name);
      std::string quest = built(g, std::string(zelvik_quest_size(g), '\0'), "0\n", c.details);
      // The edit comes after the build and before the dump, so the dump sees bytes that no reader
      // has checked or shortened.
      c.edit(quest, g);
      const auto d = dump(g, quest);
      ASSERT_EQ(d->status, ZELVIK_OK);
      // `rfind` with position 0 looks at the start of the string only, so this asks whether the
      // warnings begin with the marker. The marker is then replaced by the full line with this
      // game's offset.
      const bool monster = c.warnings.rfind(kMonster, 0) == 0;
      EXPECT_EQ(d->log.warnings, monster ? "q.pat: warning: MONSTRE: the four monster bytes differ; the first, at offset " +
                                               std::to_string(zelvik_field_offset(g, ZELVIK_MONSTRE, 0, 0)) +
                                               ", is written\n" + c.warnings.substr(kMonster.size())
                                         : c.warnings);
      if (c.dumped_details != "-") {
        EXPECT_EQ(d->details, c.dumped_details.empty() ? c.details : c.dumped_details);
      }
      // One log for both builds. Even where the dump had to change a value, the text it wrote must
      // be one that the readers accept without a word.
      diagnostic_log read_back;
      for (bool own : {true, false}) {
        // The second template is full of pattern bytes, so a field that the texts fail to write
        // keeps a stray value and shows up as a difference. Building onto the quest itself would
        // hide that.
        const std::string tpl = own ? quest : pattern_bytes(zelvik_quest_size(g) + 40, 3);
        const std::string from_texts = built(g, tpl, d->sets, d->details, &read_back);
        std::string from_quest = tpl;
        auto records = std::make_unique<std::pair<zelvik_sets, zelvik_details>>();
        ASSERT_EQ(zelvik_decode(g, reinterpret_cast<const unsigned char*>(quest.data()), quest.size(),
                                &records->first, &records->second, nullptr),
                  ZELVIK_OK);
        unsigned char* const bytes = reinterpret_cast<unsigned char*>(from_quest.data());
        size_t head_size = 0;
        ASSERT_EQ(zelvik_build_records(g, bytes, from_quest.size(), &records->first, &records->second, bytes,
                                       from_quest.size(), &head_size),
                  ZELVIK_OK);
        EXPECT_EQ(differing_fields(g, from_quest, from_texts), c.lost) << (own ? "onto the quest" : "onto another");
        // Whole bytes can match only if no value was lost, the template is the quest itself, and
        // the monster places agree, since the build makes all four the same.
        if (own && c.lost.empty() && !monster) {
          EXPECT_EQ(from_texts, quest);
        }
      }
      EXPECT_EQ(read_back.warnings, "") << "the texts read back without a warning";
    }
  }
}

// The items a template holds past the quest's are covered by zero pairs;
// with no template, all twenty pairs are written.
TEST(QuestDump, ZeroPairsCoverTheTemplate) {
  for (zelvik_game g : kGameIds) {
    SCOPED_TRACE(g);
    const std::string pieces =
        "TORSE:\n0 0 0 0 0\nGANTS:\n0 0 0 0 0\nTAILLE:\n0 0 0 0 0\nJAMBES:\n0 0 0 0 0\nCASQUE:\n0 0 0 0 0\n"
        "ARME:\n0 0 0 0 0 0\n";
    // Slot 4 gets no block and stays zero. The other slots each have an item with one half zero,
    // because a pair counts as used if either its number or its quantity is set.
    const std::string quest = built(g, std::string(zelvik_quest_size(g), '\0'),
                                    "4\nBEGIN SET:\n" + pieces + "OBJETS:\n2\n7,0\n0,0\nBEGIN SET:\n" + pieces +
                                        "OBJETS:\n1\n0,9\nBEGIN SET:\n" + pieces + "OBJETS:\n2\n0,0\n6,0\nBEGIN SET:\n" +
                                        pieces + "OBJETS:\n1\n0,8\n",
                                    kDetails);
    // The template's own items past the quest's: in slot 0 an item number
    // three pairs on, in slot 1 a quantity two pairs on. (The quest's are
    // an item number with no quantity and a quantity with no item, then
    // the same past the template's in slots 2 and 3.)
    std::string tpl = built(g, std::string(zelvik_quest_size(g), '\0'),
                            "2\nBEGIN SET:\n" + pieces + "OBJETS:\n4\n1,1\n0,0\n0,0\n5,0\nBEGIN SET:\n" + pieces +
                                "OBJETS:\n3\n0,0\n0,0\n0,4\n",
                            "");
    // Shorter than a quest, ending inside slot 4's items: read as padded
    // with zeros, not with what stands in memory after it.
    const size_t end = static_cast<size_t>(zelvik_field_offset(g, ZELVIK_OBJETS, 4, 20));
    // Shrinking the string leaves these x bytes in its buffer. A reader that went past
    // `tpl.size()` would find items in slot 4, and its count below would not be 0.
    tpl.replace(end, tpl.size() - end, tpl.size() - end, 'x');
    tpl.resize(end);
    auto records = std::make_unique<std::pair<zelvik_sets, zelvik_details>>();
    ASSERT_EQ(zelvik_read_quest(g, reinterpret_cast<const unsigned char*>(quest.data()), quest.size(),
                                reinterpret_cast<const unsigned char*>(tpl.data()), tpl.size(), &records->first,
                                &records->second, nullptr),
              ZELVIK_OK);
    // The count reaches to the last used pair of the quest or of the template, whichever is later.
    // In slot 0 the quest ends at pair 1 and the template at pair 4, so 4; in slot 1 it is 1
    // against 3, so 3. Slots 2 and 3 have an empty template and keep the quest's own 2 and 1.
    EXPECT_EQ(records->first.slots[0].nb_objets, 4);
    EXPECT_EQ(records->first.slots[1].nb_objets, 3);
    EXPECT_EQ(records->first.slots[2].nb_objets, 2);
    EXPECT_EQ(records->first.slots[3].nb_objets, 1);
    EXPECT_EQ(records->first.slots[4].nb_objets, 0);
    // Slot 4 is found as well, although the quest was built from four sets: an empty set has to be
    // written too if it is to cover what a template holds there.
    EXPECT_EQ((std::vector<int>(records->first.found, records->first.found + kSlots)),
              (std::vector<int>{1, 1, 1, 1, 1}));
    // The texts of those records, built onto the template, give the
    // quest's items.
    char set_text[ZELVIK_SET_TEXT_MAX], details_text[ZELVIK_DETAILS_TEXT_MAX];
    size_t set_size = 0, details_size = 0;
    ASSERT_EQ(zelvik_dump(g, reinterpret_cast<const unsigned char*>(quest.data()), quest.size(),
                          reinterpret_cast<const unsigned char*>(tpl.data()), tpl.size(), set_text,
                          sizeof set_text, &set_size, details_text, sizeof details_text, &details_size, nullptr),
              ZELVIK_OK);
    std::string padded = tpl;
    // Filled up with zeros, the same way the short template was read above, so the build starts
    // from the bytes the dump took into account.
    padded.resize(zelvik_quest_size(g), '\0');
    const std::string again = built(g, padded, std::string(set_text, set_size), std::string(details_text, details_size));
    EXPECT_EQ(differing_fields(g, again, quest), std::vector<zelvik_field_id>{});
    // With no template every pair is kept, for whichever template is used.
    const auto d = dump(g, quest);
    EXPECT_NE(d->sets.find("OBJETS:\n20\n7,0\n0,0\n0,0\n"), std::string::npos);
    EXPECT_EQ(differing_fields(g, built(g, padded, d->sets, d->details), quest), std::vector<zelvik_field_id>{});
    // A null template goes only with size 0; null with a size of 5 is a wrong call, not a dump
    // without a template.
    EXPECT_EQ(zelvik_read_quest(g, reinterpret_cast<const unsigned char*>(quest.data()), quest.size(), nullptr, 5,
                                &records->first, &records->second, nullptr),
              ZELVIK_BAD_CALL);
  }
}

TEST(QuestDump, SetsOfAnyBytesBuildAgain) {
  for (zelvik_game g : kGameIds) {
    SCOPED_TRACE(g);
    const std::string quest = pattern_bytes(zelvik_quest_size(g), 7);
    const auto d = dump(g, quest);
    ASSERT_EQ(d->status, ZELVIK_OK);
    // Fourteen characters: the count, its line end and "BEGIN SET: 1". The number after the colon
    // does no harm, as the set reader looks for "BEGIN SET:" anywhere in the line.
    EXPECT_EQ(d->sets.substr(0, 14), "5\nBEGIN SET: 1");
    diagnostic_log log;
    // The template is all zeros and the details text is empty, so any set value found in the
    // result came from the set text.
    const std::string again = built(g, std::string(zelvik_quest_size(g), '\0'), d->sets, "", &log);
    // Every value of every slot, where the table says the quest keeps it.
    for (int f = ZELVIK_TORSE; f <= ZELVIK_OBJETS; ++f) {
      const zelvik_field* field = zelvik_field_info(static_cast<zelvik_field_id>(f));
      // `values` counts pairs for the items and single numbers for the pieces, so the items have
      // twice as many positions.
      const int positions = f == ZELVIK_OBJETS ? 2 * field->values : field->values;
      for (int slot = 0; slot < kSlots; ++slot) {
        for (int p = 0; p < positions; ++p) {
          const size_t at = static_cast<size_t>(zelvik_field_offset(g, field->id, slot, p));
          // Position 0 has a width of its own, since the weapon's first value takes one byte and
          // its others two. Comparing two there would take in a byte of something else.
          const size_t n = static_cast<size_t>(p == 0 ? field->first_value_bytes : field->value_bytes);
          EXPECT_EQ(again.substr(at, n), quest.substr(at, n)) << field->key << " " << slot << " " << p;
        }
      }
    }
    EXPECT_EQ(log.skipped, "");
  }
}

TEST(QuestDump, ShortQuestsAreRefused) {
  for (zelvik_game g : kGameIds) {
    // One byte short is enough to be refused; there is no padding of a quest as there is of a
    // template.
    EXPECT_EQ(dump(g, std::string(zelvik_quest_size(g) - 1, 'q'))->status, ZELVIK_QUEST_TOO_SHORT);
    char set_text[ZELVIK_SET_TEXT_MAX], details_text[ZELVIK_DETAILS_TEXT_MAX];
    size_t set_size, details_size;
    // A null quest of size 0 is reported as too short and not as a wrong call. The two sizes are
    // left unset, and nothing reads them after the refusal.
    EXPECT_EQ(zelvik_dump(g, nullptr, 0, nullptr, 0, set_text, sizeof set_text, &set_size, details_text,
                          sizeof details_text, &details_size, nullptr),
              ZELVIK_QUEST_TOO_SHORT);
    zelvik_sets sets;
    zelvik_details details;
    EXPECT_EQ(zelvik_decode(g, nullptr, 0, &sets, &details, nullptr), ZELVIK_QUEST_TOO_SHORT);
  }
}

}  // namespace
