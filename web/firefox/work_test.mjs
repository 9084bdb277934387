// The player's work in Firefox: Undo takes back what replaced the forms
// and Redo does it again, the work and the template are kept over a
// reload (in Firefox's own storage), a file too large to keep says so and
// is not named after the reload, and a large file is read in the core's
// worker. Every quest is compared with the native zelvik.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { readFileSync } from 'node:fs';
import { join } from 'node:path';
import { build, byLabel, byRole, check, choose, click, description, expectMessages, fill, firefoxSuite, reload, save, statusText, transcript, until, value } from './driver.mjs';
import { examples, native, pattern } from '../e2e/helpers.js';

const session = firefoxSuite();
const exampleSets = readFileSync(join(examples, 'sets.txt'));
const fieldValue = async (scope, name) => value(await byLabel(scope, name));
const checked = async (page, name) => (await byLabel(page, name)).evaluate((e) => e.checked);

test('Clear all work and a set file that replaces the forms are taken back by Undo, and the file brought back by Redo', async () => {
  const ed = await session.open();
  const { page } = ed;
  const slot2 = () => byRole(page, 'group', 'Set 2');
  await fill(page, 'Title', 'Mine');
  await check(page, 'Set 2 is used');
  await fill(slot2, 'Chest 1', '5');
  await until(() => fieldValue(page, 'Sets as text'), /TORSE:\n5 0 0 0 0\n/, 'the sets text');
  await click(page, 'button', 'Clear all work');
  await until(() => fieldValue(page, 'Title'), '', 'the title cleared');
  assert.equal(await checked(page, 'Set 2 is used'), false);
  await click(page, 'button', 'Undo');
  await until(() => fieldValue(page, 'Title'), 'Mine', 'the title back');
  await until(() => fieldValue(slot2, 'Chest 1'), '5', 'Chest 1 back');
  await choose(ed, 'Set file', 'sets.txt', exampleSets);
  await until(() => fieldValue(slot2, 'Chest 1'), '20', 'Chest 1 from the file');
  assert.equal(await checked(page, 'Set 1 is used'), true);
  await click(page, 'button', 'Undo');
  await until(() => fieldValue(slot2, 'Chest 1'), '5', 'Chest 1 before the file');
  assert.equal(await checked(page, 'Set 1 is used'), false);
  assert.equal(await fieldValue(page, 'Title'), 'Mine');
  // Redo brings the file's sets back.
  await click(page, 'button', 'Redo');
  await until(() => fieldValue(slot2, 'Chest 1'), '20', 'Chest 1 from the file again');
  assert.equal(await checked(page, 'Set 1 is used'), true);
  await ed.close();
});

test('work typed just before a reload is kept, and the template too: a reload builds at once', async () => {
  const ed = await session.open();
  const { page } = ed;
  const template = pattern(3000, 30);
  await choose(ed, 'Template', 'kept.bin', template);
  await until(async () => description(await byLabel(page, 'Template')), /kept\.bin, 3,000 bytes/, 'the template named');
  const typed = '1\nBEGIN SET:\nTORSE:\n9 8 7 6 5\n';
  await fill(page, 'Sets as text', typed);
  await reload(ed);
  await until(() => fieldValue(page, 'Sets as text'), typed, 'the sets text after a reload');
  await until(() => fieldValue(() => byRole(page, 'group', 'Set 1'), 'Chest 1'), '9', 'Chest 1 after a reload');
  await fill(page, 'Title', 'Late');
  await reload(ed);
  await until(() => fieldValue(page, 'Title'), 'Late', 'the title after a reload');
  await until(async () => description(await byLabel(page, 'Template')), /kept\.bin, 3,000 bytes/, 'the template after a reload');
  const got = await build(ed);
  const want = native('-3', template, (await save(ed, 'Save set file')).bytes, (await save(ed, 'Save details file')).bytes);
  assert.ok(got.bytes.equals(want.quest));
  await expectMessages(ed, want.out);
  await ed.close();
});

test('a set file too large to keep says so, and after a reload is not named as if it were there', async () => {
  const ed = await session.open();
  const { page } = ed;
  await choose(ed, 'Template', 't.bin', pattern(3000, 31));
  await choose(ed, 'Set file', 'big.txt', Buffer.from('0\n' + 'x\n'.repeat(700000)));
  const setFile = () => byLabel(page, 'Set file');
  await until(async () => description(await setFile()), /1,400,002 bytes: too large to keep for your next visit\./, 'the set file too large');
  await reload(ed);
  await until(async () => description(await setFile()), /big\.txt was too large to keep from your last visit: choose it again\./, 'the set file after a reload');
  assert.match(await description(await setFile()), /Named in messages as sets\.txt\./);
  await build(ed);
  assert.doesNotMatch(await transcript(ed), /big\.txt/);
  await ed.close();
});

test('40 MB of details are read in the core\'s worker and build what zelvik builds', async () => {
  const ed = await session.open();
  const template = pattern(3000, 6);
  await choose(ed, 'Template', 'template.bin', template);
  const big = Buffer.alloc(40 << 20, 'a');
  for (let i = 80; i < big.length; i += 81) big[i] = 10;
  await choose(ed, 'Details file', 'big.txt', big);
  await until(() => statusText(ed), /Details file: big\.txt/, 'the large file read', 90000);
  const quest = await build(ed);
  const want = native('-3', template, Buffer.from('0\n'), big, 'sets.txt', 'big.txt');
  assert.ok(quest.bytes.equals(want.quest));
  await expectMessages(ed, want.out);
  await ed.close();
});
