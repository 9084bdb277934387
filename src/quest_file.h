// The quest file being built. A build never writes to the output path
// itself: it copies the template into a new temporary file beside it,
// patches that file at absolute byte offsets, and only a build that
// completes puts it in place of the output path, flushed to the device.
// Any other ending, an interruption included, removes the temporary file,
// so whatever stood at the output path stays as it was. Writes are not
// checked one by one: the first failure is remembered and reported when
// the build commits.
#ifndef ZELVIK_QUEST_FILE_H_
#define ZELVIK_QUEST_FILE_H_

#include <cstddef>
#include <cstdint>
#include <string>

#include "platform.h"

using quest_status = os_status;

struct quest_file {
  os_output out;
  int64_t position = 0;  // where the next write lands
  int write_errno = 0;   // first failed write, 0 if none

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

// Copies the whole template (an open descriptor) into the file, which then
// stands at the end of the copy.
quest_status quest_copy_template(quest_file& q, int template_fd);

// Positions the next write at an absolute offset, and writes bytes there.
void quest_seek(quest_file& q, int64_t offset);
void quest_write(quest_file& q, const void* data, size_t size);

// Writes `value`'s low `bytes` bytes, low byte first.
void quest_write_le(quest_file& q, uint32_t value, int bytes);

// Puts the file in place of the output path, with what the file there
// had. Without `replace`, an existing file is left alone (`exists`).
quest_status quest_commit(quest_file& q, bool replace = true);

#endif  // ZELVIK_QUEST_FILE_H_
