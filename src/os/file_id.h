// Which file a path names, as the file system knows it (device and inode,
// or volume and file index): equal ids are the same file, whatever the
// spelling of the path and through links. `valid` is false when the path
// names nothing.
#ifndef ZELVIK_FILE_ID_H_
#define ZELVIK_FILE_ID_H_

#include <cstdint>

struct file_id {
  bool valid = false;
  uint64_t device = 0;
  uint64_t inode = 0;
};

inline bool same_file(const file_id& a, const file_id& b) {
  return a.valid && b.valid && a.device == b.device && a.inode == b.inode;
}

#endif  // ZELVIK_FILE_ID_H_
