/*
 * Shifts ASCII letters by arithmetic, so the locale has no influence.
 */
#include "str_toupper.h"

std::string str_toupper(std::string_view s) {
  std::string upper(s);
  for (char& c : upper) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  }
  return upper;
}
