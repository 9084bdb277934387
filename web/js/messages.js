// The messages of a run as the command line prints them, when its standard
// output and standard error go to one place: a skipped slot as "No Set N",
// a warning under its file's name and line, at most WARNINGS_SHOWN of one
// file's warnings and then how many more there were.

import { KIND_SKIPPED_SLOT, KIND_WARNING } from './api.js';
import { decodeUtf8 } from './bytes.js';

export const WARNINGS_SHOWN = 50;

// The lines for `diagnostics` (each {source, kind, line, slot, text}, the
// text as bytes), the files named by `names[source]`; `dropped[source]`
// more warnings of a file came after those given.
export function diagnosticLines(diagnostics, names, dropped = [0, 0, 0]) {
  const lines = [];
  let current = -1;
  let shown = 0;
  let hidden = 0;
  const finish = () => {
    if (current >= 0) hidden += dropped[current];
    if (current >= 0 && hidden > 0) {
      lines.push(`${names[current]}: warning: ${hidden} more warning${hidden === 1 ? '' : 's'} not shown`);
    }
    shown = 0;
    hidden = 0;
  };
  for (const d of diagnostics) {
    if (d.source !== current) {
      finish();
      current = d.source;
    }
    const text = decodeUtf8(d.text);
    if (d.kind === KIND_SKIPPED_SLOT) {
      lines.push(text);
    } else if (shown >= WARNINGS_SHOWN) {
      hidden++;
    } else {
      shown++;
      lines.push(d.line > 0 ? `${names[d.source]}:${d.line}: warning: ${text}` : `${names[d.source]}: warning: ${text}`);
    }
  }
  finish();
  // A file whose warnings were all dropped (none can be: at least the
  // first ones are given) would need its own summary here.
  return lines;
}

// A file's own warnings for the text view: every one, with its line.
export function fileWarnings(diagnostics, source) {
  return diagnostics
    .filter((d) => d.source === source && d.kind === KIND_WARNING)
    .map((d) => ({ line: d.line, text: decodeUtf8(d.text) }));
}
