import { test } from 'node:test';
import assert from 'node:assert/strict';
import { isLookup } from './names_ui.js';

test('a text typed in a field with names is looked up as a name unless it reads as a number of the field\'s rule', () => {
  const cases = [
    ['', 'decimal', false], ['12', 'decimal', false], [' -3 ', 'decimal', false], ['mail', 'decimal', true], ['1f', 'decimal', true],
    ['1f', 'hexadecimal', false], ['0x1F', 'hexadecimal', false], ['bird', 'hexadecimal', true], ['ab', 'hexadecimal', false], ['12 x', 'decimal', true],
    // Signed as the set reader takes them.
    ['+5', 'decimal', false], [' +12 ', 'decimal', false], ['-0', 'decimal', false], ['+x', 'decimal', true],
  ];
  for (const [typed, rule, lookup] of cases) assert.equal(isLookup(typed, rule), lookup, `${typed} ${rule}`);
});
