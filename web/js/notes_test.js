import { test } from 'node:test';
import assert from 'node:assert/strict';
import { differenceFor, differenceNote, differenceValue, isCut, numberNote, textNote } from './notes.js';

const piece = { source: 'sets', rule: 'decimal', valueBytes: 2, places: 1 };
const monster = { source: 'details', rule: 'hexadecimal', valueBytes: 1, places: 4 };
const time = { source: 'details', rule: 'minutes', valueBytes: 3, places: 1 };
const stars = { source: 'details', rule: 'decimal', valueBytes: 1, places: 1 };
const v = (number, whole, value, stored) => ({ number, whole, value, stored });

test('a number\'s note says what is stored when it is not what was typed', () => {
  const cases = [
    [piece, '12', v(true, true, 12, 12), ''],
    [piece, '70000', v(true, true, 70000, 4464), '70000 is stored as 4464.'],
    [piece, '-1', v(true, true, -1, 65535), '-1 is stored as 65535.'],
    [piece, '', v(false, false, 0, 0), 'Empty: stored as 0.'],
    [piece, '  ', v(false, false, 0, 0), 'Empty: stored as 0.'],
    [piece, 'abc', v(false, false, 0, 0), '"abc" is not a number: stored as 0.'],
    [piece, '12x', v(true, false, 12, 12), 'Only 12 of "12x" is read. 12 is stored as 12.'],
    [monster, '1ff', v(true, true, 511, 255), 'Stored as ff (255) in one byte at 4 places.'],
    [time, '50', v(true, true, 50, 90000), '50 minutes: stored as 90000 in 3 bytes.'],
    [stars, '300', v(true, true, 300, 44), 'Stored as 44 in one byte.'],
    [{ ...stars, places: 2 }, '3', v(true, true, 3, 3), 'Stored as 3 in one byte at 2 places.'],
  ];
  for (const [field, typed, value, note] of cases) assert.equal(numberNote(field, typed, value), note, typed);
});

test('a text\'s note counts bytes against the game\'s limit and says where it is cut', () => {
  const title = { textLimit: [30, 28] };
  const t = (typedBytes, keptBytes, splitsCharacter = false) => ({ typedBytes, keptBytes, splitsCharacter });
  assert.equal(textNote(title, t(30, 30), 0), '30 of 30 bytes.');
  assert.equal(textNote(title, t(30, 28), 1), '30 bytes, more than the 28 this field keeps: cut after the first 28.');
  assert.equal(textNote({ textLimit: [16, 16] }, t(17, 16, true), 0), '17 bytes, more than the 16 this field keeps: cut after the first 16, inside a character.');
  assert.deepEqual([t(30, 30), t(31, 30), t(0, 0)].map(isCut), [false, true, false]);
});

test('a value the saved texts give otherwise: found by its place, said with both sides', () => {
  const client = { key: 'client', source: 'details', rule: 'line' };
  const temps = { key: 'temps', source: 'details', rule: 'minutes' };
  const monster = { key: 'monstre', source: 'details', rule: 'hexadecimal' };
  const chest = { key: 'torse', source: 'sets', rule: 'decimal' };
  const list = [
    { key: 'torse', slot: 1, position: 2, quest: { text: '7', stored: 7 }, text: { text: '5', stored: 5 } },
    { key: 'client', slot: 0, position: 0, quest: { text: 'c'.repeat(18), typedBytes: 18 }, text: { text: 'c'.repeat(16), typedBytes: 16 } },
  ];
  assert.equal(differenceFor(list, 'torse', 1, 2), list[0]);
  for (const [key, slot, position] of [['torse', 0, 2], ['torse', 1, 1], ['arme', 1, 2]]) assert.equal(differenceFor(list, key, slot, position), null);
  assert.equal(differenceFor(undefined, 'torse', 1, 2), null);
  assert.equal(differenceNote(client, list[1]), `Build writes "${'c'.repeat(18)}" (18 bytes), as the quest has it; the saved details file gives "${'c'.repeat(16)}" (16 bytes).`);
  assert.equal(differenceNote(chest, list[0]), 'Build writes 7, as the quest has it; the saved set file gives 5.');
  assert.equal(differenceValue(temps, { text: '6', stored: 10001 }), '6, stored as 10001');
  assert.equal(differenceValue(monster, { text: '1f', stored: 31 }), '1f');
  assert.equal(differenceValue(client, { text: 'x', typedBytes: 1 }), '"x" (one byte)');
});
