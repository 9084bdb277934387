import { test } from 'node:test';
import assert from 'node:assert/strict';
import { encodeUtf8 } from './bytes.js';
import { WARNINGS_SHOWN, diagnosticLines, fileWarnings } from './messages.js';

const warning = (source, line, text) => ({ source, kind: 0, line, slot: -1, text: encodeUtf8(text) });
const skipped = (slot) => ({ source: 0, kind: 1, line: 2, slot, text: encodeUtf8(`No Set ${slot + 1}`) });
const names = ['Sets é.txt', 'q.txt', 'old.pat'];

test('warnings under their file and line, skipped slots as No Set, a quest file without lines', () => {
  assert.deepEqual(diagnosticLines([warning(0, 2, 'w1'), skipped(0), warning(1, 5, 'w2'), warning(2, 0, 'w3')], names), [
    'Sets é.txt:2: warning: w1', 'No Set 1', 'q.txt:5: warning: w2', 'old.pat: warning: w3']);
});

test('past the shown warnings of a file, how many more; skipped slots always', () => {
  const many = Array.from({ length: WARNINGS_SHOWN + 3 }, (_, i) => warning(0, i + 1, `w${i}`));
  const lines = diagnosticLines([...many, skipped(4), warning(1, 1, 'd')], names, [7, 0, 0]);
  assert.equal(lines.length, WARNINGS_SHOWN + 3);
  assert.equal(lines[WARNINGS_SHOWN], 'No Set 5');
  assert.equal(lines[WARNINGS_SHOWN + 1], 'Sets é.txt: warning: 10 more warnings not shown');
  assert.equal(lines[WARNINGS_SHOWN + 2], 'q.txt:1: warning: d');
  const one = diagnosticLines(Array.from({ length: WARNINGS_SHOWN + 1 }, (_, i) => warning(1, i + 1, 'w')), names);
  assert.equal(one[WARNINGS_SHOWN], 'q.txt: warning: 1 more warning not shown');
});

test('a file\'s own warnings, bytes outside UTF-8 shown as U+FFFD', () => {
  const d = { source: 1, kind: 0, line: 3, slot: -1, text: Uint8Array.of(0x41, 0xff) };
  assert.deepEqual(fileWarnings([warning(0, 1, 'x'), d, skipped(1)], 1), [{ line: 3, text: 'A\ufffd' }]);
});
