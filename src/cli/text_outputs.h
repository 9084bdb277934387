// The two texts of a dump put where they go, as a pair: each to standard
// output ("-"), to a character device where it stands, or as a file put in
// place by the output transaction, both files or neither (output.h).
#ifndef ZELVIK_TEXT_OUTPUTS_H_
#define ZELVIK_TEXT_OUTPUTS_H_

#include <string>

#include "os_error.h"
#include "output.h"

// Whether a text is written where it stands rather than replaced: standard
// output for "-", and a character device (/dev/null, a terminal, NUL on
// Windows), as a shell's redirection writes it.
bool text_written_in_place(const std::string& path);

// A text and where it goes; a file's temporary file is removed unless it
// was put in place.
struct text_output {
  const std::string* path;
  const std::string* text;
  bool in_place;
  os_output out;
  ~text_output() { os_output_abandon(out); }
};

// Writes both texts, all or nothing: both files are written and flushed
// first, then put in place, each keeping what it replaced until both
// stand; if the second cannot be put in place the first goes back to
// what it was. Standard output and devices are written before either is
// put in place. Without `replace` a file that stands is left alone. False
// with the message and the system's failure when it fails.
bool write_texts(os_session& session, text_output (&texts)[2], bool replace, std::string& error, os_error& cause);

#endif  // ZELVIK_TEXT_OUTPUTS_H_
