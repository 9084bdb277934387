// The quest file being built. A build never writes to the output path
// itself: it builds a new temporary file beside it, and only a build that
// completes puts that file in place of the output path, flushed to the
// device. Any other ending, an interruption included, removes the
// temporary file, so whatever stood at the output path stays as it was.
//
// The writers patch a few thousand bytes near the start of the file. Those
// bytes (the template's first bytes, read as far as a write reaches) are
// patched in memory, and the file is written once, start to end, when the
// build commits: the patched head, then the rest of the template. Writing
// strictly forward keeps the bytes right on file systems that mishandle a
// write behind an earlier one (FUSE's FAT driver among them), and memory
// stays bounded by the highest byte written, whatever the template's size.
#ifndef ZELVIK_QUEST_FILE_H_
#define ZELVIK_QUEST_FILE_H_

#include <cstddef>
#include <cstdint>
#include <string>

#include "platform.h"

using quest_status = os_status;

struct quest_file {
  os_output out;
  int template_fd = -1;  // the rest of the template, copied at the end
  bool template_ended = true;
  std::string head;      // bytes 0 to head.size() of the file, patched
  int64_t position = 0;  // where the next write lands
  int write_errno = 0;   // first failed write, 0 if none
  bool rest_copied = false;  // the template past the head is in the file

  quest_file() = default;
  quest_file(const quest_file&) = delete;
  quest_file& operator=(const quest_file&) = delete;
  ~quest_file() { os_output_abandon(out); }
};

// Creates the temporary file for `path` in the same directory (for a
// symbolic link, beside the file it points to, which is what a build then
// replaces). Refuses an output path that is empty, a directory, not a
// regular file, not writable, or a link that is unsafe to follow.
quest_status quest_create(quest_file& q, const char* path);

// Takes the template (an open descriptor, read from its start and kept
// open until the file is flushed) as the file's bytes. It reads the first
// block at once; the file then stands at the end of what was read.
quest_status quest_copy_template(quest_file& q, int template_fd);

// Positions the next write at an absolute offset, and writes bytes there.
void quest_seek(quest_file& q, int64_t offset);
void quest_write(quest_file& q, const void* data, size_t size);

// Writes `value`'s low `bytes` bytes, low byte first.
void quest_write_le(quest_file& q, uint32_t value, int bytes);

// Writes the patched head and then (once) the rest of the template into
// the file.
quest_status quest_flush(quest_file& q);

// Flushes, and puts the file in place of the output path with what the
// file there had. Without `replace`, an existing file is left alone
// (`exists`).
quest_status quest_commit(quest_file& q, bool replace = true);

#endif  // ZELVIK_QUEST_FILE_H_
