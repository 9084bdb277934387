import { test } from 'node:test';
import assert from 'node:assert/strict';
import { decodeUtf8, encodeUtf8 } from './bytes.js';
import { emptyDetails, emptySet, emptySets, formatDetails, formatSets, parseDumpDetails, parseDumpSets, setsWritten } from './formats.js';

function filledSet(k, items) {
  const s = emptySet();
  s.used = true;
  for (const key of ['torse', 'gants', 'taille', 'jambes', 'casque']) s[key] = [1, 2, 3, 4, 5].map((i) => k * 100 + i);
  s.arme = [1, 2, 3, 4, 5, 6].map((i) => k * 10 + i);
  s.items = Array.from({ length: items }, (_, i) => ({ id: i + 1, qty: k }));
  return s;
}

test('the set file counts up to the last used slot and marks the unused ones', () => {
  const sets = emptySets();
  sets[1] = filledSet(2, 1);
  assert.equal(formatSets(sets), [
    '2', '(set 1 unused)', 'BEGIN SET: 2', 'TORSE:', '201 202 203 204 205', 'GANTS:', '201 202 203 204 205',
    'TAILLE:', '201 202 203 204 205', 'JAMBES:', '201 202 203 204 205', 'CASQUE:', '201 202 203 204 205',
    'ARME:', '21 22 23 24 25 26', 'OBJETS:', '1', '1,2', ''].join('\n'));
  assert.equal(formatSets(emptySets()), '0\n');
});

test('a set without items leaves the blank line that ends its block', () => {
  const sets = emptySets();
  sets[0] = filledSet(1, 0);
  assert.ok(formatSets(sets).endsWith('OBJETS:\n0\n\n'));
});

// Two read-backs, over zeros and over ones: what a set file wrote is the
// same in both.
test('the slots and items written are those the two read-backs agree on', () => {
  const dumpOf = (sets) => {
    let t = '5\n';
    sets.forEach((s, i) => {
      t += `BEGIN SET: ${i + 1}\n`;
      for (const [key, label] of [['torse', 'TORSE:'], ['gants', 'GANTS:'], ['taille', 'TAILLE:'], ['jambes', 'JAMBES:'], ['casque', 'CASQUE:'], ['arme', 'ARME:']]) {
        t += `${label}\n${s[key].join(' ')}\n`;
      }
      t += 'OBJETS:\n20\n' + s.items.map((it) => `${it.id},${it.qty}\n`).join('');
    });
    return t;
  };
  const zeros = Array.from({ length: 5 }, () => ({ ...emptySet(), items: Array.from({ length: 20 }, () => ({ id: 0, qty: 0 })) }));
  const ones = zeros.map((s) => ({ ...s, torse: [65535, 65535, 65535, 65535, 65535], arme: [255, 65535, 65535, 65535, 65535, 65535],
    items: s.items.map(() => ({ id: 65535, qty: 65535 })) }));
  const written = filledSet(3, 2);
  const padded = { ...written, items: [...written.items, ...Array.from({ length: 18 }, () => ({ id: 0, qty: 0 }))] };
  const paddedOnes = { ...written, items: [...written.items, ...Array.from({ length: 18 }, () => ({ id: 65535, qty: 65535 }))] };
  zeros[2] = padded;
  ones[2] = paddedOnes;
  const sets = setsWritten(parseDumpSets(dumpOf(zeros)), parseDumpSets(dumpOf(ones)));
  assert.deepEqual(sets.map((s) => s.used), [false, false, true, false, false]);
  assert.deepEqual(sets[2].items, written.items);
  assert.deepEqual(sets[2].arme, written.arme);
});

test('details survive the details file whole, bytes outside UTF-8 included', () => {
  const d = emptyDetails();
  d.title = Uint8Array.of(0x51, 0xe9, 0x82, 0xa0);
  d.temps = 50;
  d.monstre = 31;
  d.etoiles = 6;
  d.client = encodeUtf8('Guild');
  d.description = encodeUtf8('two\nlines');
  const text = formatDetails(d);
  assert.equal(decodeUtf8(text).split('\n').slice(2, 6).join('|'), 'TEMPS:|50|MONSTRE:|1f');
  assert.deepEqual(parseDumpDetails(text), d);
  assert.ok(decodeUtf8(formatDetails(emptyDetails())).endsWith('FAIL:\n\nDESCRIPTION:\n'));
});
