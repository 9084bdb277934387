// The texts of records against the records: what the texts give back, and
// each value they build otherwise, over the template given.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <tuple>
#include <vector>

#include "test_support.h"
#include "zelvik.h"

namespace {

using place = std::tuple<zelvik_field_id, int, int>;

struct checked {
  zelvik_status status;
  std::vector<place> places;
  long long count = -1;
  std::unique_ptr<std::pair<zelvik_sets, zelvik_details>> given =
      std::make_unique<std::pair<zelvik_sets, zelvik_details>>();
};

// The records' texts, as zelvik_write_texts writes them, checked.
checked check(zelvik_game g, const zelvik_sets& sets, const zelvik_details& details, const std::string& tpl = "",
              const std::string* set_override = nullptr) {
  std::string set_text(ZELVIK_SET_TEXT_MAX, '\0'), details_text(ZELVIK_DETAILS_TEXT_MAX, '\0');
  size_t set_size = 0, details_size = 0;
  EXPECT_EQ(zelvik_write_texts(&sets, &details, set_text.data(), set_text.size(), &set_size, details_text.data(),
                               details_text.size(), &details_size, nullptr),
            ZELVIK_OK);
  set_text.resize(set_size);
  details_text.resize(details_size);
  if (set_override != nullptr) set_text = *set_override;
  checked c;
  c.status = zelvik_text_differences(
      g, &sets, &details, set_text.data(), set_text.size(), details_text.data(), details_text.size(),
      tpl.empty() ? nullptr : reinterpret_cast<const unsigned char*>(tpl.data()), tpl.size(), &c.given->first,
      &c.given->second,
      [](void* context, zelvik_field_id id, int slot, int position) {
        static_cast<std::vector<place>*>(context)->emplace_back(id, slot, position);
      },
      &c.places, &c.count);
  return c;
}

std::unique_ptr<std::pair<zelvik_sets, zelvik_details>> example_records() {
  auto r = std::make_unique<std::pair<zelvik_sets, zelvik_details>>();
  test_input sets(read_file(example_file("sets.txt"))), details(read_file(example_file("quest.txt")));
  EXPECT_EQ(zelvik_read_sets(&sets.input, &r->first, nullptr), ZELVIK_OK);
  EXPECT_EQ(zelvik_read_details(&details.input, &r->second, nullptr), ZELVIK_OK);
  return r;
}

// Records a text gives come back whole, and build nothing otherwise.
TEST(TextDifferences, RecordsATextGivesComeBackTheSame) {
  for (zelvik_game g : {ZELVIK_MHP3RD, ZELVIK_MHFU}) {
    SCOPED_TRACE(g);
    const auto r = example_records();
    const checked c = check(g, r->first, r->second, pattern_bytes(zelvik_quest_size(g) + 10, 2));
    ASSERT_EQ(c.status, ZELVIK_OK);
    EXPECT_EQ(c.places, std::vector<place>{});
    EXPECT_EQ(c.count, 0);
    EXPECT_EQ(std::memcmp(&c.given->first, &r->first, sizeof r->first), 0);
    EXPECT_EQ(c.given->second.record.monstre, r->second.record.monstre);
    EXPECT_EQ(std::string(c.given->second.record.title, 32), std::string(r->second.record.title, 32));
  }
}

// What a text cannot give is named by field, slot and position, in the
// order of the field table; the records the texts give hold the text's
// nearest values.
TEST(TextDifferences, WhatTheTextsCannotGiveIsNamed) {
  for (zelvik_game g : {ZELVIK_MHP3RD, ZELVIK_MHFU}) {
    SCOPED_TRACE(g);
    auto r = example_records();
    r->second.record.temps = 1800 * 7 + 5;  // no whole number of minutes
    r->second.record.title[3] = '\n';       // a line end in a one-line text
    const checked c = check(g, r->first, r->second);
    ASSERT_EQ(c.status, ZELVIK_OK);
    EXPECT_EQ(c.places, (std::vector<place>{{ZELVIK_TITLE, 0, 0}, {ZELVIK_TEMPS, 0, 0}}));
    EXPECT_EQ(c.count, 2);
    EXPECT_EQ(c.given->second.record.temps, 1800 * 7);
    EXPECT_EQ(c.given->second.record.title[3], ' ');
  }
}

// The texts are read as a build reads them: one that asks for more than
// five sets gives that status, whichever texts they are.
TEST(TextDifferences, TheTextsAreReadAsABuildReadsThem) {
  const auto r = example_records();
  const std::string six = "6\n";
  EXPECT_EQ(check(ZELVIK_MHFU, r->first, r->second, "", &six).status, ZELVIK_TOO_MANY_SETS);
  // A set text that leaves a slot out: the template's bytes stay there in
  // the texts' build, and the records' own are named.
  const std::string none = "0\n";
  const checked c = check(ZELVIK_MHFU, r->first, r->second, pattern_bytes(4000, 5), &none);
  ASSERT_EQ(c.status, ZELVIK_OK);
  ASSERT_FALSE(c.places.empty());
  EXPECT_EQ(std::get<0>(c.places.front()), ZELVIK_TORSE);
  EXPECT_EQ(c.count, static_cast<long long>(c.places.size()));
}

TEST(TextDifferences, BadCallsAreRefused) {
  const auto r = example_records();
  auto given = std::make_unique<std::pair<zelvik_sets, zelvik_details>>();
  const char text[] = "0\n";
  EXPECT_EQ(zelvik_text_differences(ZELVIK_NO_GAME, &r->first, &r->second, text, 2, text, 0, nullptr, 0,
                                    &given->first, &given->second, nullptr, nullptr, nullptr),
            ZELVIK_BAD_CALL);
  EXPECT_EQ(zelvik_text_differences(ZELVIK_MHFU, nullptr, &r->second, text, 2, text, 0, nullptr, 0, &given->first,
                                    &given->second, nullptr, nullptr, nullptr),
            ZELVIK_BAD_CALL);
  EXPECT_EQ(zelvik_text_differences(ZELVIK_MHFU, &r->first, nullptr, text, 2, text, 0, nullptr, 0, &given->first,
                                    &given->second, nullptr, nullptr, nullptr),
            ZELVIK_BAD_CALL);
  EXPECT_EQ(zelvik_text_differences(ZELVIK_MHFU, &r->first, &r->second, nullptr, 2, text, 0, nullptr, 0,
                                    &given->first, &given->second, nullptr, nullptr, nullptr),
            ZELVIK_BAD_CALL);
  EXPECT_EQ(zelvik_text_differences(ZELVIK_MHFU, &r->first, &r->second, text, 2, nullptr, 1, nullptr, 0,
                                    &given->first, &given->second, nullptr, nullptr, nullptr),
            ZELVIK_BAD_CALL);
  EXPECT_EQ(zelvik_text_differences(ZELVIK_MHFU, &r->first, &r->second, text, 2, text, 0, nullptr, 1, &given->first,
                                    &given->second, nullptr, nullptr, nullptr),
            ZELVIK_BAD_CALL);
  EXPECT_EQ(zelvik_text_differences(ZELVIK_MHFU, &r->first, &r->second, text, 2, text, 0, nullptr, 0, nullptr,
                                    &given->second, nullptr, nullptr, nullptr),
            ZELVIK_BAD_CALL);
  EXPECT_EQ(zelvik_text_differences(ZELVIK_MHFU, &r->first, &r->second, text, 2, text, 0, nullptr, 0, &given->first,
                                    nullptr, nullptr, nullptr, nullptr),
            ZELVIK_BAD_CALL);
  // A call refused reads no text: the records to give stay as they were.
  auto untouched = std::make_unique<std::pair<zelvik_sets, zelvik_details>>();
  std::memset(&untouched->first, 0x5a, sizeof untouched->first);
  std::memset(&untouched->second, 0x5a, sizeof untouched->second);
  *given = *untouched;
  const std::string sets_text = "1\nBEGIN SET:\n", details_text = "ETOILES:\n3\n";
  using refused = std::tuple<zelvik_game, const zelvik_sets*, const zelvik_details*>;
  for (const auto& [game, s, d] : {refused{ZELVIK_NO_GAME, &r->first, &r->second}, refused{ZELVIK_MHFU, nullptr, &r->second},
                                   refused{ZELVIK_MHFU, &r->first, nullptr}}) {
    EXPECT_EQ(zelvik_text_differences(game, s, d, sets_text.data(), sets_text.size(), details_text.data(),
                                      details_text.size(), nullptr, 0, &given->first, &given->second, nullptr, nullptr,
                                      nullptr),
              ZELVIK_BAD_CALL);
    EXPECT_EQ(std::memcmp(&given->first, &untouched->first, sizeof given->first), 0) << game;
    EXPECT_EQ(std::memcmp(&given->second, &untouched->second, sizeof given->second), 0) << game;
  }
  // With no text at all: nothing given, every value of the records named
  // that is not zero.
  EXPECT_EQ(zelvik_text_differences(ZELVIK_MHFU, &r->first, &r->second, nullptr, 0, nullptr, 0, nullptr, 0,
                                    &given->first, &given->second, nullptr, nullptr, nullptr),
            ZELVIK_OK);
}

}  // namespace
