// How the command line prints the diagnostics of a run, for both callers:
// a skipped slot as "No Set N" on standard output, a warning under its
// file's name and line on standard error, at most ZELVIK_WARNINGS_SHOWN of
// one file's, and once the file's diagnostics end, how many more there
// were. The lines go to the printer's own function.
#include <new>
#include <string>

#include "format.h"
#include "zelvik.h"

// The printer's inside: the files' names, where its lines go, and how far
// the current file's warnings have come.
struct zelvik_printer {
  std::string names[3];  // by zelvik_source
  void (*print)(void* context, int stream, const char* text, size_t size);
  void* context;
  int current;  // the source of the diagnostics being printed, -1 before the first
  int shown;
  long long hidden;
};

namespace {

void print(zelvik_printer* p, int stream, const std::string& text) {
  if (p->print != nullptr) p->print(p->context, stream, text.data(), text.size());
}

const char* name_of(const zelvik_printer* p, int source) {
  return source >= 0 && source < 3 ? p->names[source].c_str() : "";
}

// A line that finds no memory is not printed.
void finish_file(zelvik_printer* p) {
  if (p->current >= 0 && p->hidden > 0) {
    try {
      print(p, 2, formatted("%s: warning: %lld more warning%s not shown\n", name_of(p, p->current), p->hidden,
                            p->hidden == 1 ? "" : "s"));
    } catch (const std::bad_alloc&) {
    }
  }
  p->shown = 0;
  p->hidden = 0;
}

}  // namespace

extern "C" {

zelvik_printer* zelvik_printer_create(const char* const names[3], void (*print_fn)(void*, int, const char*, size_t),
                                      void* context) {
  try {
    auto* p = new zelvik_printer{{}, print_fn, context, -1, 0, 0};
    try {
      for (int source = 0; source < 3; ++source) {
        if (names != nullptr && names[source] != nullptr) p->names[source] = names[source];
      }
    } catch (const std::bad_alloc&) {
      delete p;
      return nullptr;
    }
    return p;
  } catch (const std::bad_alloc&) {
    return nullptr;
  }
}

void zelvik_printer_destroy(zelvik_printer* p) { delete p; }

void zelvik_print_diagnostic(zelvik_printer* p, const zelvik_diagnostic* d) {
  if (p == nullptr || d == nullptr) return;
  if (d->source != p->current) {
    finish_file(p);
    p->current = d->source;
  }
  const int size = static_cast<int>(d->text_size);
  if (d->kind != ZELVIK_SKIPPED_SLOT && p->shown >= ZELVIK_WARNINGS_SHOWN) {
    ++p->hidden;
    return;
  }
  if (d->kind != ZELVIK_SKIPPED_SLOT) ++p->shown;
  try {
    if (d->kind == ZELVIK_SKIPPED_SLOT) {
      print(p, 1, formatted("%.*s\n", size, d->text));
    } else if (d->line > 0) {
      print(p, 2, formatted("%s:%lld: warning: %.*s\n", name_of(p, d->source), d->line, size, d->text));
    } else {
      print(p, 2, formatted("%s: warning: %.*s\n", name_of(p, d->source), size, d->text));
    }
  } catch (const std::bad_alloc&) {
  }
}

zelvik_report zelvik_printer_report(zelvik_printer* p) {
  if (p == nullptr) return {nullptr, nullptr, 0};
  return {[](void* printer, const zelvik_diagnostic* d) {
            zelvik_print_diagnostic(static_cast<zelvik_printer*>(printer), d);
          },
          p, ZELVIK_WARNINGS_SHOWN};
}

void zelvik_print_end(zelvik_printer* p) {
  if (p == nullptr) return;
  finish_file(p);
  p->current = -1;
}

}  // extern "C"
