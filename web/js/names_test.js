import { test } from 'node:test';
import assert from 'node:assert/strict';
import { addNameLine, csvFields, filterNames, kindOf, nameIndex, nameKinds, nameLine, parseNumber, readNames } from './names.js';

// The field table's rows that matter here, as the core gives them.
const FIELDS = [
  { key: 'torse', name: 'Chest', source: 'sets', shape: 'values', values: 5, firstValueBytes: 2, valueBytes: 2 },
  { key: 'arme', name: 'Weapon', source: 'sets', shape: 'values', values: 6, firstValueBytes: 1, valueBytes: 2 },
  { key: 'objets', name: 'Items', source: 'sets', shape: 'pairs', values: 20, firstValueBytes: 2, valueBytes: 2 },
  { key: 'monstre', name: 'Monster (hexadecimal)', source: 'details', shape: 'single', rule: 'hexadecimal', values: 1, firstValueBytes: 1, valueBytes: 1 },
  { key: 'etoiles', name: 'Stars', source: 'details', shape: 'single', rule: 'decimal', values: 1, firstValueBytes: 1, valueBytes: 1 },
];
const kinds = nameKinds(FIELDS);
const read = (text) => readNames(text, kinds);

test('the kinds come from the field table, with the largest number each value holds', () => {
  assert.deepEqual([...kinds.keys()], ['chest.1', 'chest.2', 'chest.3', 'chest.4', 'chest.5',
    'weapon.1', 'weapon.2', 'weapon.3', 'weapon.4', 'weapon.5', 'weapon.6', 'item', 'monster']);
  assert.equal(kinds.get('weapon.1').max, 255);
  assert.equal(kinds.get('weapon.2').max, 65535);
  assert.equal(kinds.get('monster').max, 255);
  assert.equal(kinds.get('item').max, 65535);
  const cases = [['torse', 2, 'chest.3'], ['arme', 0, 'weapon.1'], ['objets', 0, 'item'], ['objets', 6, 'item'], ['objets', 7, null], ['objets', 9, null], ['monstre', 0, 'monster'], ['etoiles', 0, null]];
  for (const [key, position, kind] of cases) assert.equal(kindOf(kinds, key, position), kind, `${key} ${position}`);
});

test('CSV fields: blanks trimmed, commas and doubled quotes inside quotes', () => {
  const cases = [
    ['a,b,c', ['a', 'b', 'c']],
    ['  a , 0x1F ,  My sword  ', ['a', '0x1F', 'My sword']],
    ['item,3,"Potion, mega"', ['item', '3', 'Potion, mega']],
    ['item,3,"Say ""hi"""', ['item', '3', 'Say "hi"']],
    ['item,3, "a,b" ', ['item', '3', 'a,b']],
    ['item,3,', ['item', '3', '']],
    ['item,3,"open', ['item', '3', 'open']],
    ['one', ['one']],
    [',3,x', ['', '3', 'x']],
  ];
  for (const [line, fields] of cases) assert.deepEqual(csvFields(line), fields, line);
  for (const [text, n] of [['42', 42], ['0x2a', 42], ['0X2A', 42], ['-1', NaN], ['4.2', NaN], ['0x', NaN], ['', NaN], ['1e3', NaN]]) {
    assert.ok(Object.is(parseNumber(text), n), text);
  }
});

test('every warning names its line; good lines are read around them', () => {
  const text = '\uFEFFkind,number,name\r\n' +
    '# my own list\r\n' +
    '\r\n' +
    'weapon.2,42,My sword\r\n' +
    'item,0x10, "Potion, big" \r\n' +
    'item,16,Other potion\r\n' +
    'item,17\r\n' +
    'item,18,\r\n' +
    'boots.1,1,Nope\r\n' +
    'weapon.1,256,Too big\r\n' +
    'weapon.2,65536,Too big\r\n' +
    'monster,0x1f,Big bird\r\n' +
    'monster,x1,Bad\r\n' +
    'chest.6,1,No sixth\r\n' +
    'Chest.3, 7 ,Mail\r\n' +
    'weapon.1,255,Largest\r\n' +
    'weapon.2,0xFFFF,Largest too\r\n';
  const r = read(text);
  assert.deepEqual(r.warnings.map((w) => w.line), [6, 7, 8, 9, 10, 11, 13, 14]);
  assert.match(r.warnings[0].text, /^item 16 already has a name \("Potion, big"\)/);
  assert.match(r.warnings[1].text, /three fields/);
  assert.match(r.warnings[2].text, /the name is empty/);
  assert.match(r.warnings[3].text, /no kind "boots\.1"/);
  assert.match(r.warnings[4].text, /256 does not fit a weapon\.1 value \(at most 255\)/);
  assert.match(r.warnings[5].text, /65536 does not fit a weapon\.2 value \(at most 65535\)/);
  assert.match(r.warnings[6].text, /"x1" is not a number/);
  assert.match(r.warnings[7].text, /no kind "chest\.6"/);
  assert.equal(r.count, 6);
  assert.equal(r.names.get('weapon.2').get(42), 'My sword');
  assert.equal(r.names.get('item').get(16), 'Potion, big');
  assert.equal(r.names.get('monster').get(31), 'Big bird');
  assert.equal(r.names.get('chest.3').get(7), 'Mail');
  assert.equal(r.names.get('weapon.1').get(255), 'Largest');
  assert.equal(r.names.get('weapon.2').get(65535), 'Largest too');
});

test('a missing header is said at line 1, or at the first line read', () => {
  assert.deepEqual(read('').warnings, [{ line: 1, text: 'the file has no header "kind,number,name"' }]);
  const r = read('# notes\nitem,1,Herb\n');
  assert.equal(r.warnings[0].line, 2);
  assert.match(r.warnings[0].text, /not the header/);
  assert.equal(r.names.get('item').get(1), 'Herb');
});

test('a line added for a name reads back as that name, quoted where it must be', () => {
  let text = '';
  const added = [['item', 5, 'Herb'], ['weapon.2', 42, 'Sword, "old"'], ['monster', 31, ' padded '], ['chest.1', 0, 'Nothing']];
  for (const [kind, number, name] of added) text = addNameLine(text, kind, number, name);
  assert.match(text, /^kind,number,name\n/);
  assert.equal(nameLine('weapon.2', 42, 'Sword, "old"'), 'weapon.2,42,"Sword, ""old"""');
  const r = read(text);
  assert.deepEqual(r.warnings, []);
  assert.equal(r.names.get('weapon.2').get(42), 'Sword, "old"');
  assert.equal(r.names.get('monster').get(31), ' padded ');
  assert.equal(r.names.get('chest.1').get(0), 'Nothing');
  assert.equal(addNameLine('kind,number,name', 'item', 1, 'A'), 'kind,number,name\nitem,1,A\n');
});

test('filtering finds names anywhere, in any case, the first ones and the count of all', () => {
  const lines = ['kind,number,name', 'item,1,Mega Potion', 'item,2,potion', 'item,3,Antidote', 'weapon.2,4,Potion sword'];
  const index = nameIndex(read(lines.join('\n')).names);
  assert.deepEqual(filterNames(index, 'item', 'POT').options.map((o) => o.number), [1, 2]);
  assert.deepEqual(filterNames(index, 'item', 'tid').options.map((o) => o.name), ['Antidote']);
  assert.equal(filterNames(index, 'item', '').count, 3);
  assert.deepEqual(filterNames(index, 'item', 'x'), { options: [], count: 0 });
  assert.equal(filterNames(index, 'item', 'o', 1).options.length, 1);
  assert.equal(filterNames(index, 'item', 'o', 1).count, 3);
  assert.equal(filterNames(index, 'chest.1', 'a').count, 0);
  // The list offers the first 50.
  const many = nameIndex(read(['kind,number,name', ...Array.from({ length: 51 }, (_, n) => `item,${n},Herb ${n}`)].join('\n')).names);
  assert.deepEqual([filterNames(many, 'item', 'herb').options.length, filterNames(many, 'item', 'herb').count], [50, 51]);
});
