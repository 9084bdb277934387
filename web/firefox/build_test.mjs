// The editor in Firefox builds what zelvik builds: the forms filled in
// both games, awkward files chosen as they are, a quest file opened and
// built again and its texts saved. Every download is caught where Firefox
// saves it, and compared with the native zelvik.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { readFileSync } from 'node:fs';
import { join } from 'node:path';
import { build, byLabel, byRole, check, choose, click, description, download, expectMessages, fill, firefoxSuite, save, selectOption, until, value } from './driver.mjs';
import { examples, native, pattern } from '../e2e/helpers.js';

const session = firefoxSuite();

test('forms, then Build, give what zelvik builds from the saved texts, both games', async () => {
  const ed = await session.open();
  const { page } = ed;
  for (const [game, flag] of [['MHP3rd', '-3'], ['MHFU', '-U']]) {
    const template = pattern(6000, flag === '-3' ? 1 : 2);
    await selectOption(page, 'Game', game);
    await choose(ed, 'Template', `tpl ${game}.bin`, template);
    await until(() => page.$eval('#template-info', (e) => e.textContent), new RegExp(`tpl ${game}\\.bin, 6,000 bytes`), 'the template named');
    await check(page, 'Set 2 is used');
    const slot = () => byRole(page, 'group', 'Set 2');
    const chest = await fill(slot, 'Chest 1', '65536');
    await until(() => description(chest), '65536 is stored as 0.', 'the note of Chest 1');
    await fill(slot, 'Weapon 1', '300');
    await click(slot, 'button', 'Add an item');
    await fill(slot, 'Item 1', '77');
    await fill(slot, 'Quantity 1', '3');
    await fill(page, 'Title', 'Zoë trains é');
    await fill(page, /^Time/, '50');
    await fill(page, 'Monster (hexadecimal)', '1f');
    await fill(page, 'Description', 'two\nlines');
    await until(async () => value(await byLabel(page, 'Details as text')), /TITLE:\nZoë trains é\n/, 'the details text');
    const quest = await build(ed);
    const sets = await save(ed, 'Save set file');
    const details = await save(ed, 'Save details file');
    assert.match(details.bytes.toString(), /DESCRIPTION:\ntwo\nlines/);
    const want = native(flag, template, sets.bytes, details.bytes);
    assert.equal(quest.name, 'quest.pat');
    assert.ok(quest.bytes.equals(want.quest), game);
    await expectMessages(ed, want.out, game);
  }
  await ed.close();
});

// Files chosen as they are, with awkward bytes and names.
const awkward = [
  ['CR LF and Ctrl-Z', Buffer.from('2\r\nBEGIN SET:\r\nTORSE:\r\n1 2 3 4 5\r\n\x1a'), Buffer.from('TITLE:\r\nAb\x1aC\r\n')],
  ['NUL bytes', Buffer.from('1\nBEGIN\0SET:\n'), Buffer.from('TITLE:\n\0AB\nCLIENT:\nx\0y\n')],
  ['bytes outside UTF-8', Buffer.from([0x31, 0x0a, 0x42, 0x82, 0xa0, 0x0a]), Buffer.from([0x54, 0x49, 0x54, 0x4c, 0x45, 0x3a, 0x0a, 0xe9, 0x0a, 0xff, 0x0a])],
  ['more than five sets', Buffer.from('7\n'), Buffer.from('TITLE:\nx\n')],
];

test('awkward files chosen as they are build as zelvik builds them, and say what it says', async () => {
  const ed = await session.open();
  const template = pattern(4000, 3);
  await selectOption(ed.page, 'Game', 'MHFU');
  await choose(ed, 'Template', 'template.bin', template);
  for (const [name, sets, details] of awkward) {
    await choose(ed, 'Set file', 'Séts à.txt', sets);
    await choose(ed, 'Details file', 'Détails.txt', details);
    await until(() => ed.page.$eval('[role=status]', (e) => e.textContent), /Détails\.txt/, `${name}: the details file read`);
    const want = native('-U', template, sets, details, 'Séts à.txt', 'Détails.txt');
    if (want.quest) {
      const got = await build(ed);
      assert.ok(got.bytes.equals(want.quest), name);
    } else {
      await click(ed.page, 'button', 'Build');
    }
    await expectMessages(ed, want.out, name);
  }
  await ed.close();
});

test('a quest file opened builds again into the same bytes under its own name, and its saved texts too', async () => {
  const ed = await session.open();
  const template = pattern(5000, 4);
  const made = native('-3', template, readFileSync(join(examples, 'sets.txt')), Buffer.from([
    ...Buffer.from('TITLE:\nQ'), 0xe9, 0x82, ...Buffer.from('\nCLIENT:\nGuild\n')])).quest;
  await selectOption(ed.page, 'Game', 'MHP3rd');
  await choose(ed, 'Quest file', 'Quête.pat', made);
  await until(async () => value(await byLabel(ed.page, 'Title')), 'Q\ufffd', 'the title read');
  const again = await build(ed);
  assert.equal(again.name, 'Quête.pat');
  assert.ok(again.bytes.equals(made));
  const sets = await save(ed, 'Save set file');
  const details = await save(ed, 'Save details file');
  assert.equal(sets.name, 'sets.txt');
  assert.equal(details.name, 'quest.txt');
  assert.ok(native('-3', made, sets.bytes, details.bytes).quest.equals(made));
  // A text whose bytes are no UTF-8 keeps them until it is changed.
  await fill(ed.page, 'Title', 'New');
  await until(async () => value(await byLabel(ed.page, 'Details as text')), /^TITLE:\nNew\n/, 'the title written');
  const changed = await build(ed);
  assert.ok(changed.bytes.subarray(224, 228).equals(Buffer.from('New\0')));
  assert.ok(changed.bytes.subarray(0, 224).equals(made.subarray(0, 224)));
  await ed.close();
});

test('a template dropped on the zone around its picker is taken, and Ctrl+Enter from a field builds it', async () => {
  const ed = await session.open();
  const { page } = ed;
  const template = pattern(3000, 5);
  const picker = await byLabel(page, 'Template');
  // A drop as Firefox delivers it: a DataTransfer holding the file.
  await picker.evaluate((input, bytes) => {
    const zone = input.closest('.drop');
    const data = new DataTransfer();
    data.items.add(new File([new Uint8Array(bytes)], 'dropped.bin'));
    for (const type of ['dragover', 'drop']) zone.dispatchEvent(new DragEvent(type, { dataTransfer: data, bubbles: true, cancelable: true }));
  }, [...template]);
  await until(async () => description(await byLabel(page, 'Template')), /dropped\.bin, 3,000 bytes/, 'the dropped template');
  await (await byLabel(page, 'Title')).focus();
  const quest = await download(ed, () => page.keyboard.down('Control').then(() => page.keyboard.press('Enter')).then(() => page.keyboard.up('Control')));
  assert.equal(quest.name, 'quest.pat');
  const want = native('-3', template, (await save(ed, 'Save set file')).bytes, (await save(ed, 'Save details file')).bytes);
  assert.ok(quest.bytes.equals(want.quest));
  await ed.close();
});
