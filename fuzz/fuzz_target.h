// Shared plumbing of the fuzz targets: a build through the core's C
// interface over bytes in memory. Each target defines
// LLVMFuzzerTestOneInput; under libFuzzer that is the whole target, and
// replay_main.cpp runs the same function over saved inputs in the test
// suite.
#ifndef ZELVIK_FUZZ_TARGET_H_
#define ZELVIK_FUZZ_TARGET_H_

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

#include "game.h"
#include "records.h"
#include "zelvik.h"

// Counts the diagnostics of a call, and checks that each is whole.
struct diagnostic_count {
  long long count = 0;
  zelvik_report report() {
    return {[](void* context, const zelvik_diagnostic* d) {
              if (d->text == nullptr || d->text_size == 0) std::abort();
              ++static_cast<diagnostic_count*>(context)->count;
            },
            this, 0};
  }
};

// `tpl` (the game's quest size at least) built from the two texts.
inline std::string build(const game& g, std::string tpl, const std::string& sets, const std::string& details,
                         zelvik_status* status, diagnostic_count* diagnostics = nullptr) {
  const zelvik_input set_in{sets.data(), sets.size(), nullptr, nullptr};
  const zelvik_input details_in{details.data(), details.size(), nullptr, nullptr};
  diagnostic_count ignored;
  const zelvik_report report = (diagnostics != nullptr ? diagnostics : &ignored)->report();
  unsigned char* const bytes = reinterpret_cast<unsigned char*>(tpl.data());
  size_t head_size = 0;
  *status = zelvik_build(g.id, bytes, tpl.size(), &set_in, &details_in, bytes, tpl.size(), &head_size, &report);
  return tpl;
}

// Records read from a text come back the same through the text writer,
// without a warning: whatever a reader stores, a text can give.
inline void check_sets_round_trip(const std::string& text) {
  auto first = std::make_unique<zelvik_sets>(), again = std::make_unique<zelvik_sets>();
  const zelvik_input in{text.data(), text.size(), nullptr, nullptr};
  if (zelvik_read_sets(&in, first.get(), nullptr) != ZELVIK_OK) return;
  std::string written(ZELVIK_SET_TEXT_MAX, '\0');
  size_t size = 0;
  diagnostic_count warnings;
  const zelvik_report report = warnings.report();
  if (zelvik_write_sets(first.get(), written.data(), written.size(), &size, &report) != ZELVIK_OK) std::abort();
  if (warnings.count != 0) std::abort();
  const zelvik_input back{written.data(), size, nullptr, nullptr};
  if (zelvik_read_sets(&back, again.get(), nullptr) != ZELVIK_OK) std::abort();
  for (int slot = 0; slot < kSlots; ++slot) {
    if (first->found[slot] != again->found[slot]) std::abort();
    if (first->found[slot] && std::memcmp(&first->slots[slot], &again->slots[slot], sizeof(set_record)) != 0) {
      std::abort();
    }
  }
}

inline void check_details_round_trip(const std::string& text) {
  zelvik_details first, again;
  const zelvik_input in{text.data(), text.size(), nullptr, nullptr};
  if (zelvik_read_details(&in, &first, nullptr) != ZELVIK_OK) std::abort();
  std::string written(ZELVIK_DETAILS_TEXT_MAX, '\0');
  size_t size = 0;
  diagnostic_count warnings;
  const zelvik_report report = warnings.report();
  if (zelvik_write_details(&first, written.data(), written.size(), &size, &report) != ZELVIK_OK) std::abort();
  if (warnings.count != 0) std::abort();
  const zelvik_input back{written.data(), size, nullptr, nullptr};
  if (zelvik_read_details(&back, &again, nullptr) != ZELVIK_OK) std::abort();
  if (std::memcmp(&first.record, &again.record, sizeof(quest_record)) != 0) std::abort();
}

// A template whose bytes differ from 0 and from their neighbours.
inline std::string pattern(size_t size) {
  std::string bytes(size, '\0');
  for (size_t i = 0; i < size; ++i) bytes[i] = static_cast<char>(1 + (i * 7919) % 251);
  return bytes;
}

// One past the last byte slot 4's items can reach.
inline int64_t slots_end(const game& g) {
  const field_layout& items = *field_in(g.layout.fields, ZELVIK_OBJETS);
  return g.layout.slot_base + g.layout.slot_stride * (kSlots - 1) + items.at[0] + static_cast<int64_t>(items.stored_bytes);
}

#endif  // ZELVIK_FUZZ_TARGET_H_
