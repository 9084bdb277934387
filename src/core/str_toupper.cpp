#include "str_toupper.h"

std::string str_toupper(std::string_view s) {
  std::string upper(s);
  for (char& c : upper) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  }
  return upper;
}

size_t str_toupper_to_nul(std::string_view s, char* out) {
  size_t i = 0;
  for (; i < s.size() && s[i] != '\0'; ++i) {
    const char c = s[i];
    out[i] = c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
  }
  return i;
}
