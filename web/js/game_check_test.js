import { test } from 'node:test';
import assert from 'node:assert/strict';
import { fits, gameFor, sizeText, templateWarning } from './game_check.js';

const ok = (warnings = 0) => ({ ok: true, warningCount: warnings, warnings: Array.from({ length: warnings }, (_, i) => ({ line: 0, text: `w${i}` })) });
const short = { ok: false, warningCount: 0, warnings: [] };
const info = { games: [{ name: 'A', questSize: 2125 }, { name: 'B', questSize: 3101 }] };

test('a file opens under the chosen game when it fits, else under the game it fits', () => {
  const cases = [
    // [current, results, game]
    [0, [ok(), ok()], 0],
    [1, [ok(), ok()], 1],
    [0, [ok(4), ok()], 1],
    [1, [ok(), ok(2)], 0],
    [1, [ok(), short], 0],
    [1, [ok(3), short], 0],
    [0, [ok(3), ok(1)], 0],
    [0, [short, short], 0],
    [1, [short, ok(5)], 1],
    [0, [short, ok(5)], 1],
  ];
  for (const [current, results, game] of cases) assert.equal(gameFor(current, results), game, JSON.stringify([current, results]));
  assert.equal(fits(null), false);
});

test('a template gets a warning naming it, its size and the size a quest of the game has', () => {
  const file = (n) => ({ name: 't.bin', bytes: new Uint8Array(n) });
  assert.equal(templateWarning(info, 0, file(3000), [ok(), ok(1)]), '');
  assert.equal(templateWarning(info, 1, file(0), [short, short]),
    't.bin has 0 bytes, fewer than the 3,101 bytes of a quest of B: the build writes zero bytes up to 3,101 bytes.');
  assert.equal(templateWarning(info, 1, file(2200), [ok(3), short]),
    't.bin has 2,200 bytes, fewer than the 3,101 bytes of a quest of B: the build writes zero bytes up to 3,101 bytes.');
  assert.equal(templateWarning(info, 1, file(2200), [ok(), short]),
    't.bin has 2,200 bytes, fewer than the 3,101 bytes of a quest of B: the build writes zero bytes up to 3,101 bytes. It looks like a quest of A.');
  assert.equal(templateWarning(info, 0, file(4000), [ok(2), ok()]),
    't.bin (4,000 bytes) does not look like a quest of A (at least 2,125 bytes). Read as one, it gives: w0. It looks like a quest of B.');
  // A warning that ends its sentence itself gets no second full stop.
  assert.match(templateWarning(info, 0, file(4000), [{ ...ok(1), warnings: [{ line: 0, text: 'w0.' }] }, ok()]), /gives: w0. It looks/);
  assert.equal(sizeText(1), '1 byte');
});
