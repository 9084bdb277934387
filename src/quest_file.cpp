#include "quest_file.h"

quest_status quest_create(quest_file& q, const char* path) {
  q.position = 0;
  return os_output_begin(q.out, path);
}

quest_status quest_copy_template(quest_file& q, int template_fd) {
  return os_output_copy(q.out, template_fd, &q.position);
}

void quest_seek(quest_file& q, int64_t offset) { q.position = offset; }

void quest_write(quest_file& q, const void* data, size_t size) {
  if (q.write_errno != 0) return;
  if (!os_output_write(q.out, q.position, data, size)) {
    q.write_errno = q.out.error;
    return;
  }
  q.position += static_cast<int64_t>(size);
}

void quest_write_le(quest_file& q, uint32_t value, int bytes) {
  unsigned char le[4];
  for (int i = 0; i < bytes; ++i) le[i] = static_cast<unsigned char>(value >> (8 * i));
  quest_write(q, le, static_cast<size_t>(bytes));
}

quest_status quest_commit(quest_file& q, bool replace) {
  if (q.write_errno != 0) return quest_status::write_failed;
  return os_output_publish(q.out, replace);
}
