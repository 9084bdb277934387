import { test } from 'node:test';
import assert from 'node:assert/strict';
import { expectedNote, pageWarnings, warningCounts } from './warnings.js';

// `unused`: the slots the core's writer says its set text gives a line
// that is no block (those unused before the last used one); null for a
// text whose writer said none.
const state = ({ found, unused = [], setWarnings = 0, skipped = [], written = true, detailWarnings = 0 }) => ({
  records: { sets: { found } },
  texts: {
    sets: { read: { warningCount: setWarnings, skipped }, written: written ? { warnings: [], ...(unused === null ? {} : { unusedSlots: unused }) } : null },
    details: { read: { warningCount: detailWarnings, skipped: [] }, written: null },
  },
});

test('a page-made set text\'s warnings for unused slots are expected; the player\'s own are not', () => {
  const cases = [
    [{ found: [false, true, false, false, false], unused: [0], setWarnings: 1, skipped: [0] }, { total: 1, expected: 1, slots: [0] }],
    [{ found: [false, true, false, false, false], unused: [0], setWarnings: 1, skipped: [0], detailWarnings: 2 }, { total: 3, expected: 1, slots: [0] }],
    [{ found: [false, true, false, false, false], unused: [0], setWarnings: 1, skipped: [0], written: false }, { total: 1, expected: 0, slots: [] }],
    [{ found: [true, false, false, false, false], setWarnings: 0, skipped: [] }, { total: 0, expected: 0, slots: [] }],
    // A slot the player's text skips though the forms use it: not expected.
    [{ found: [true, true, false, false, false], setWarnings: 1, skipped: [0] }, { total: 1, expected: 0, slots: [] }],
    [{ found: [false, true, false, true, false], unused: [0, 2], setWarnings: 2, skipped: [0, 2] }, { total: 2, expected: 2, slots: [0, 2] }],
    // A page-made text of an older page, which said no unused slots.
    [{ found: [false, true, false, false, false], unused: null, setWarnings: 1, skipped: [0] }, { total: 1, expected: 0, slots: [] }],
  ];
  for (const [s, want] of cases) assert.deepEqual(warningCounts(state(s)), want, JSON.stringify(s));
});

test('a value the saved texts build otherwise and a template warning are warnings too, never expected', () => {
  const s = state({ found: [false, true, false, false, false], unused: [0], setWarnings: 1, skipped: [0] });
  s.textDifferences = [{ key: 'client' }, { key: 'temps' }];
  assert.deepEqual(warningCounts(s), { total: 3, expected: 1, slots: [0] });
  assert.deepEqual(pageWarnings(s), { differ: 2, template: 0 });
  s.templateNote = 't.bin has 1,000 bytes';
  assert.deepEqual(warningCounts(s), { total: 4, expected: 1, slots: [0] });
  assert.deepEqual(pageWarnings(s), { differ: 2, template: 1 });
});

test('the note says which sets and why, or nothing', () => {
  assert.equal(expectedNote({ slots: [] }), '');
  assert.match(expectedNote({ slots: [0] }), /^Expected: Set 1 is not used but a later set is, so the set file gives it a line/);
  assert.match(expectedNote({ slots: [0, 2] }), /^Expected: Set 1 and Set 3 are not used/);
});
