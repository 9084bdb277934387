/*
 * Keeps a fixed table of paths that cleanup_run removes when a run is interrupted. Outputs take
 * and release entries by slot number.
 */
#include "cleanup.h"

#include <csignal>
#include <cstring>

namespace {

constexpr int kSlots = 4;
// A full Windows path of 32767 UTF-16 units, in UTF-8.
constexpr size_t kPathSize = 3 * 32768 + 1;

struct cleanup_entry {
  volatile std::sig_atomic_t active;
  // Held in place, so the handler needs no allocation.
  char path[kPathSize];
};
cleanup_entry g_entries[kSlots];

}  // namespace

int cleanup_take(const os_primitives& p, const std::string& path) {
  if (path.size() >= kPathSize) return -1;
  p.hold_interrupts();
  int slot = -1;
  for (int i = 0; i < kSlots && slot < 0; ++i) {
    if (g_entries[i].active) continue;
    // The path is complete before the entry is marked active, and a free entry's path is never
    // used.
    std::memcpy(g_entries[i].path, path.c_str(), path.size() + 1);
    g_entries[i].active = 1;
    slot = i;
  }
  p.release_interrupts();
  return slot;
}

void cleanup_release(const os_primitives& p, int slot) {
  if (slot < 0) return;
  p.hold_interrupts();
  g_entries[slot].active = 0;
  p.release_interrupts();
}

void cleanup_run(const os_primitives& p) {
  for (cleanup_entry& e : g_entries) {
    if (e.active) p.remove(e.path);
    e.active = 0;
  }
}
