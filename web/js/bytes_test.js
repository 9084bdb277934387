import { test } from 'node:test';
import assert from 'node:assert/strict';
import { byteLength, decodeUtf8, encodeUtf8, sameBytes } from './bytes.js';

test('text goes to UTF-8 and back; invalid bytes show as U+FFFD', () => {
  assert.deepEqual(encodeUtf8('Zoë'), Uint8Array.of(0x5a, 0x6f, 0xc3, 0xab));
  assert.equal(decodeUtf8(encodeUtf8('Zoë\0\r\n')), 'Zoë\0\r\n');
  assert.equal(decodeUtf8(Uint8Array.of(0x41, 0x82, 0xa0, 0x42)), 'A\ufffd\ufffdB');
});

test('bytes are the same only with the same length and every byte equal', () => {
  const cases = [[[1, 2], [1, 2], true], [[1, 2], [1, 3], false], [[1, 2], [0, 2], false], [[1], [1, 0], false], [[], [], true]];
  for (const [a, b, same] of cases) assert.equal(sameBytes(Uint8Array.from(a), Uint8Array.from(b)), same, `${a} ${b}`);
});

test('a text has the bytes at hand, or the size of the file not read', () => {
  assert.equal(byteLength(new Uint8Array(3)), 3);
  assert.equal(byteLength(new Blob([new Uint8Array(70000)])), 70000);
});
