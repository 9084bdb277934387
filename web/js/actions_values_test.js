import { test } from 'node:test';
import assert from 'node:assert/strict';
import { valueLabel } from './actions_values.js';

test('a value is named as the forms label it', () => {
  const fields = [
    { key: 'title', name: 'Title', source: 'details', shape: 'single' },
    { key: 'torse', name: 'Chest', source: 'sets', shape: 'values' },
    { key: 'objets', name: 'Items', source: 'sets', shape: 'pairs' },
  ];
  const cases = [
    [['title', 0, 0], 'Title'],
    [['torse', 0, 2], 'Chest 3 in Set 1'],
    [['objets', 3, 0], 'Item 1 in Set 4'],
    [['objets', 4, 3], 'Quantity 2 in Set 5'],
    [['objets', 1, 38], 'Item 20 in Set 2'],
    [['nothing', 0, 0], 'nothing'],
  ];
  for (const [args, label] of cases) assert.equal(valueLabel(fields, ...args), label, label);
});
