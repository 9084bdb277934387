/*
 * Builds the output in memory and writes it out in one forward pass. quest_copy_template loads the
 * first block into head, quest_write patches head and pulls in more of the template when a write
 * reaches past it, and quest_flush writes head, then copies what the descriptor has left. The
 * order is create, copy the template, seek and write, commit. A failed write stays in write_errno
 * until the flush reports it, so the writers check nothing.
 */
#include "quest_file.h"

#include <algorithm>
#include <cerrno>

namespace {

constexpr size_t kTemplateBlock = 4096;

// Reads more of the template into the head, until it holds `size` bytes
// or the template ends; false on a read error.
bool read_head(quest_file& q, size_t size) {
  while (q.head.size() < size && !q.template_ended) {
    const size_t at = q.head.size();
    // Asks for a whole block at least: with 4096 bytes held and 4100 needed, want is 4096, not 4.
    const size_t want = std::max(size - at, kTemplateBlock);
    q.head.resize(at + want);
    const int64_t n = os_read(q.template_fd, q.head.data() + at, want);
    q.head.resize(at + static_cast<size_t>(n > 0 ? n : 0));
    if (n < 0) return false;
    if (n == 0) q.template_ended = true;
  }
  return true;
}

}  // namespace

quest_status quest_create(quest_file& q, const char* path) {
  q.position = 0;
  return os_output_begin(q.out, path);
}

quest_status quest_copy_template(quest_file& q, int template_fd) {
  q.template_fd = template_fd;
  q.template_ended = false;
  if (!read_head(q, kTemplateBlock)) return quest_status::read_failed;
  q.position = static_cast<int64_t>(q.head.size());
  return quest_status::ok;
}

void quest_seek(quest_file& q, int64_t offset) { q.position = offset; }

void quest_write(quest_file& q, const void* data, size_t size) {
  // After the first failure every later write does nothing, and the position stays put.
  if (q.write_errno != 0 || size == 0) return;
  const size_t end = static_cast<size_t>(q.position) + size;
  if (!read_head(q, end)) {
    q.write_errno = EIO;
    return;
  }
  // Past the template's end the file grows, with zero bytes up to here.
  if (q.head.size() < end) q.head.resize(end, '\0');
  q.head.replace(static_cast<size_t>(q.position), size, static_cast<const char*>(data), size);
  q.position += static_cast<int64_t>(size);
}

void quest_write_le(quest_file& q, uint32_t value, int bytes) {
  unsigned char le[4];
  for (int i = 0; i < bytes; ++i) le[i] = static_cast<unsigned char>(value >> (8 * i));
  quest_write(q, le, static_cast<size_t>(bytes));
}

quest_status quest_flush(quest_file& q) {
  // quest_write stores EIO when the template cannot be read, hence a read failure here.
  if (q.write_errno == EIO) return quest_status::read_failed;
  if (q.write_errno != 0) return quest_status::write_failed;
  if (!os_output_write(q.out, 0, q.head.data(), q.head.size())) {
    q.write_errno = q.out.error;
    return quest_status::write_failed;
  }
  // read_head reads sequentially, so the descriptor stands at head.size() and the copy continues
  // from there.
  if (!q.template_ended && !q.rest_copied) {
    int64_t end;
    if (quest_status st = os_output_copy(q.out, q.template_fd, static_cast<int64_t>(q.head.size()), &end);
        st != quest_status::ok) {
      q.write_errno = q.out.error;
      return st;
    }
  }
  q.rest_copied = true;
  return quest_status::ok;
}

quest_status quest_commit(quest_file& q, bool replace) {
  if (quest_status st = quest_flush(q); st != quest_status::ok) return st;
  return os_output_publish(q.out, replace);
}
