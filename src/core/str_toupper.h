// Upper-casing for keyword tests: both readers compare a line with their
// keywords on an upper-cased copy, so keywords match in any case.
#ifndef ZELVIK_STR_TOUPPER_H_
#define ZELVIK_STR_TOUPPER_H_

#include <string>
#include <string_view>

// A copy of `s` in which each byte from a to z is changed to its capital
// and every other byte is kept as it is.
std::string str_toupper(std::string_view s);

#endif  // ZELVIK_STR_TOUPPER_H_
