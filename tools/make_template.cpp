// Writes a stand-in template of a given size for the bundled examples:
// byte i holds i modulo 251, a pattern in which every patched byte shows.
#include <cstdio>
#include <cstdlib>

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: make_template PATH SIZE\n");
    return 2;
  }
  long size = std::strtol(argv[2], nullptr, 10);
  std::FILE* f = std::fopen(argv[1], "wb");
  if (f == nullptr) {
    std::perror(argv[1]);
    return 1;
  }
  for (long i = 0; i < size; ++i) std::fputc(static_cast<int>(i % 251), f);
  if (std::fclose(f) != 0) {
    std::perror(argv[1]);
    return 1;
  }
  return 0;
}
