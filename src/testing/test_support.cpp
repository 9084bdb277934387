/*
 * Builds the surroundings a test runs in: a scratch directory is made, templates and input files
 * are written into it, and its destructor clears it away. Path strings go through to_path before
 * the file system library sees them. test_input and diagnostic_log hand out a callback with a
 * pointer to themselves as context, so both must outlive the core calls that use them. Sample data
 * comes from fixed arithmetic, so equal arguments give equal bytes on each run.
 */
#include "test_support.h"

#if defined(_WIN32)
#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <windows.h>
#endif

#include <algorithm>
#include <fstream>
#include <random>
#include <sstream>
#include <stdexcept>

namespace fs = std::filesystem;

fs::path to_path(const std::string& utf8) {
  // The char8_t constructor makes the library decode the bytes as UTF-8 on each platform; a plain
  // char string would be read in the native narrow encoding on Windows.
  return fs::path(std::u8string(reinterpret_cast<const char8_t*>(utf8.data()), utf8.size()));
}

std::string from_path(const fs::path& path) {
  const std::u8string u8 = path.u8string();
  return std::string(reinterpret_cast<const char*>(u8.data()), u8.size());
}

#if defined(_WIN32)
std::string beside_tests(const std::string& name) {
  wchar_t self[32768];
  const DWORD n = GetModuleFileNameW(nullptr, self, 32768);
  return from_path(fs::path(std::wstring(self, n)).parent_path() / to_path(name));
}
std::string example_file(const std::string& name) { return beside_tests("examples/" + name); }
#else
std::string example_file(const std::string& name) { return ZELVIK_SOURCE_DIR "/examples/" + name; }
#endif

scratch_dir::scratch_dir() {
  std::random_device random;
  for (int attempt = 0; attempt < 100; ++attempt) {
    const fs::path p = fs::temp_directory_path() / ("zelvik-test-" + std::to_string(random()));
    std::error_code ec;
    // False both for a name already taken and for an error, so either way another number is tried
    // and a directory that was there before is never adopted.
    if (fs::create_directory(p, ec)) {
      fs::permissions(p, fs::perms::owner_all, fs::perm_options::replace, ec);
      path = from_path(p);
      return;
    }
  }
  throw std::runtime_error("cannot make a scratch directory");
}

scratch_dir::~scratch_dir() {
  std::error_code ec;
  // Tests may leave read-only directories behind; open them up first.
  for (auto it = fs::recursive_directory_iterator(to_path(path), ec);
       !ec && it != fs::recursive_directory_iterator(); it.increment(ec)) {
    // Runs before the increment that descends into this directory, so the walk can enter it.
    if (it->is_directory(ec)) fs::permissions(it->path(), fs::perms::owner_all, fs::perm_options::add, ec);
  }
  // The iterator yields only what lies below the root, so the root needs its own call; removing an
  // entry takes write permission on its parent.
  fs::permissions(to_path(path), fs::perms::owner_all, fs::perm_options::add, ec);
  fs::remove_all(to_path(path), ec);
}

std::vector<std::string> scratch_dir::entries() const {
  std::vector<std::string> names;
  for (const auto& e : fs::directory_iterator(to_path(path))) {
    std::string name = from_path(e.path().filename());
    if (name != "template") names.push_back(name);
  }
  // Directory iteration has no set order; sorting lets tests compare against a fixed list.
  std::sort(names.begin(), names.end());
  return names;
}


void write_file(const std::string& path, const std::string& bytes) {
  std::ofstream f(to_path(path), std::ios::binary | std::ios::trunc);
  f.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  // A failed open leaves the stream in a failed state too, so this one check covers both opening
  // and writing.
  if (!f) throw std::runtime_error("cannot write " + path);
}

std::string read_file(const std::string& path) {
  std::ifstream f(to_path(path), std::ios::binary);
  if (!f) throw std::runtime_error("cannot read " + path);
  std::ostringstream s;
  // An empty file sets the fail bit on `s`, not on the result: str() still gives an empty string.
  s << f.rdbuf();
  return s.str();
}

bool file_exists(const std::string& path) {
  std::error_code ec;
  // The link itself is examined, not its target, so a dangling link counts as existing; a status
  // error gives false.
  return fs::exists(fs::symlink_status(to_path(path), ec));
}

std::string with_crlf(const std::string& text) {
  std::string out;
  // A CR already there is kept, so CR LF in the input becomes CR CR LF.
  for (char c : text) out += c == '\n' ? std::string("\r\n") : std::string(1, c);
  return out;
}

std::string pattern_bytes(size_t size, unsigned seed) {
  std::string bytes(size, '\0');
  uint32_t x = seed * 2654435761u + 1;
  for (size_t i = 0; i < size; ++i) {
    x = x * 1103515245u + 12345u;
    // The remainder is 0 to 254, so the byte is 1 to 255. With seed 0, x goes from 1 to
    // 1103527590, x >> 16 is 16838, its remainder 8, and the first byte 9.
    bytes[i] = static_cast<char>(1 + (x >> 16) % 255);  // never 0
  }
  return bytes;
}

void install_templates(const scratch_dir& dir, const std::string& mhp3rd,
                       const std::string& mhfu) {
  install_templates_at(dir.path, mhp3rd, mhfu);
}

void install_templates_at(const std::string& dir, const std::string& mhp3rd, const std::string& mhfu) {
  // Must come first, as write_file creates no directories; one that already exists is accepted.
  fs::create_directories(to_path(dir + "/template"));
  write_file(dir + "/template/template.bin", mhp3rd);
  write_file(dir + "/template/template_mhfu.bin", mhfu);
}

void put_le(std::string& data, size_t at, uint32_t value, int bytes) {
  // Only ever grows the data, filling any gap with zeros. `bytes` may be at most 4, the width of
  // `value`: 0x1234 at 2 with 2 bytes stores 0x34 at 2 and 0x12 at 3.
  if (data.size() < at + static_cast<size_t>(bytes)) data.resize(at + static_cast<size_t>(bytes), '\0');
  for (int i = 0; i < bytes; ++i) data[at + static_cast<size_t>(i)] = static_cast<char>(value >> (8 * i));
}

std::string with_details_cleared(std::string bytes, game_id g) {
  // Offset and width of each range: stars, win, fail, description, second
  // monster text, client, time, the four monster bytes and the title.
  static const size_t kRanges3[][2] = {{182, 1},  {260, 32},  {292, 30},  {328, 250}, {580, 18}, {600, 18},
                                       {168, 3},  {196, 1},   {212, 1},   {2028, 1},  {2124, 1}, {224, 30}};
  static const size_t kRangesU[][2] = {{106, 1},  {476, 34},  {512, 30},  {544, 250}, {794, 18}, {816, 18},
                                       {96, 3},   {116, 1},   {128, 1},   {3100, 1},  {2988, 1}, {442, 30}};
  // Both tables need the same number of rows, since the conditional yields one array type for the
  // loop.
  for (const auto& r : g == game_id::mhp3rd ? kRanges3 : kRangesU) {
    // Short input is padded so that replace stays in range: an empty string ends up 2125 bytes
    // long for mhp3rd and 3101 for mhfu.
    if (bytes.size() < r[0] + r[1]) bytes.resize(r[0] + r[1], '\0');
    bytes.replace(r[0], r[1], r[1], '\0');
  }
  return bytes;
}

test_input::test_input(std::string text, size_t chunk_size, int64_t fail_offset)
    : bytes(std::move(text)), chunk(chunk_size), fail_at(fail_offset) {
  if (chunk == 0 && fail_at < 0) {
    input = zelvik_input{bytes.data(), bytes.size(), nullptr, nullptr};
    return;
  }
  auto pull = [](void* context, char* buffer, size_t size) -> long long {
    test_input& t = *static_cast<test_input*>(context);
    if (t.fail_at >= 0 && t.given >= static_cast<size_t>(t.fail_at)) return -1;
    size_t n = std::min(size, t.bytes.size() - t.given);
    if (t.chunk > 0) n = std::min(n, t.chunk);
    // Stops a read just before the failing offset, so the bytes ahead of it are still delivered.
    // With ten bytes, chunk 4 and fail_at 5, the reads give 4, 1 and then -1.
    if (t.fail_at >= 0) n = std::min(n, static_cast<size_t>(t.fail_at) - t.given);
    std::copy_n(t.bytes.data() + t.given, n, buffer);
    t.given += n;
    return static_cast<long long>(n);
  };
  input = zelvik_input{nullptr, 0, pull, this};
}

zelvik_report diagnostic_log::report() {
  auto sink = [](void* context, const zelvik_diagnostic* d) {
    diagnostic_log& log = *static_cast<diagnostic_log*>(context);
    // Indexed by d->source, so the order must follow the values of that enumeration.
    static const char* const kNames[] = {"in.set", "in.quest", "q.pat"};
    const std::string text(d->text, d->text_size);
    ++log.count;
    if (d->kind == ZELVIK_SKIPPED_SLOT) {
      log.skipped += text + "\n";
    } else if (d->line > 0) {
      log.warnings += std::string(kNames[d->source]) + ":" + std::to_string(d->line) + ": warning: " + text + "\n";
    } else {
      log.warnings += std::string(kNames[d->source]) + ": warning: " + text + "\n";
    }
  };
  return {sink, this, 0};
}

set_record sample_set(int k, int items) {
  set_record r;
  init_set(r);
  int32_t* pieces[] = {r.torse, r.gants, r.taille, r.jambes, r.casque};
  // For k = 1 torse gets 1001 to 1005, gants 1101 to 1105 and casque 1401 to 1405; the weapon then
  // starts at 7001 and the items at {300, 10}.
  for (int p = 0; p < 5; ++p)
    for (int i = 0; i < 5; ++i) pieces[p][i] = 1000 * k + 100 * p + i + 1;
  for (int i = 0; i < 6; ++i) r.arme[i] = 7000 * k + i + 1;
  for (int i = 0; i < items; ++i) r.objets[i] = {300 * k + i, 10 * k + i};
  r.nb_objets = items;
  return r;
}
