import { test } from 'node:test';
import assert from 'node:assert/strict';
import { decodeUtf8, encodeUtf8, fitBytes, isUtf8, parseHex, parseInteger, storedValue } from './bytes.js';

test('numbers read as the readers read them, keeping their low 32 bits', () => {
  const cases = [
    ['12', 12], [' -7 ', -7], ['+5', 5], ['4294967297', 1], ['2147483648', -2147483648],
    ['99999999999', 1215752191], ['', null], ['1 2', null], ['abc', null], ['-', null], ['1e3', null],
  ];
  for (const [text, value] of cases) assert.equal(parseInteger(text), value, text);
});

test('monster numbers are hexadecimal, with or without 0x', () => {
  const cases = [['1f', 31], ['0x1F', 31], ['31', 49], ['fffffffff', 0xffffffff], ['g', null], ['', null]];
  for (const [text, value] of cases) assert.equal(parseHex(text), value, text);
});

test('a stored value keeps the low bytes of its field', () => {
  const cases = [[65536, 2, 0], [65535, 2, 65535], [-1, 2, 65535], [300, 1, 44], [-32769, 2, 32767], [90000, 3, 90000],
    [16777216 * 2 + 5, 3, 5]];
  for (const [value, bytes, stored] of cases) assert.equal(storedValue(value, bytes), stored, `${value}/${bytes}`);
});

test('a text counts its UTF-8 bytes and says where a cut falls', () => {
  assert.deepEqual(fitBytes(encodeUtf8('abc'), 30), { length: 3, limit: 30, cut: false, splitsCharacter: false, keptText: 'abc' });
  const e = fitBytes(encodeUtf8('ééé'), 3);  // 6 bytes; the cut falls inside the second é
  assert.equal(e.length, 6);
  assert.equal(e.cut, true);
  assert.equal(e.splitsCharacter, true);
  assert.equal(e.keptText, 'é\ufffd');
  assert.equal(fitBytes(encodeUtf8('éé'), 2).splitsCharacter, false);
});

test('invalid UTF-8 is told apart and shown as U+FFFD', () => {
  const bytes = Uint8Array.of(0x41, 0x82, 0xa0, 0x42);
  assert.equal(isUtf8(bytes), false);
  assert.equal(isUtf8(encodeUtf8('Zoë')), true);
  assert.equal(decodeUtf8(bytes), 'A\ufffd\ufffdB');
});
