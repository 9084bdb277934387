// Names for the numbers and two quests compared, in Firefox: a names file
// read with its warnings, names chosen in the forms' comboboxes with the
// keyboard and the mouse, only numbers reaching the texts and the quest;
// a quest compared with another that differs in known places. And the
// names the tests find fields by are those Firefox's accessibility tree
// gives them.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { readFileSync } from 'node:fs';
import { join } from 'node:path';
import { allByRole, build, byLabel, byRole, check, choose, click, description, fill, firefoxSuite, save, statusText, text, until, value } from './driver.mjs';
import { examples, native, pattern } from '../e2e/helpers.js';

const session = firefoxSuite();
const exampleSets = readFileSync(join(examples, 'sets.txt'));
const exampleDetails = readFileSync(join(examples, 'quest.txt'));
const slotOf = (page, n) => () => byRole(page, 'group', `Set ${n}`);
const texts = async (handles) => Promise.all(handles.map(async (h) => (await text(h)).replace(/\s+/g, ' ').trim()));

// Made-up names, with the lines a player's file may hold.
const NAMES = '\uFEFFkind,number,name\r\n' +
  '# my notes\r\n' +
  '\r\n' +
  'chest.1,12,Leather Mail\r\n' +
  'chest.1, 20 , "Mail, heavy" \r\n' +
  'chest.1,0x14,Second name\r\n' +
  'weapon.1,256,Too big\r\n' +
  'weapon.2,41,Old Sword\r\n' +
  'item,1,Green Herb\r\n' +
  'item,2\r\n' +
  'boots.1,1,No such kind\r\n' +
  'monster,0x1f,Big Bird\r\n' +
  'item,34,\r\n';

test('a names file is read with its warnings by line; its names are chosen in the forms and only numbers reach the texts', async () => {
  const ed = await session.open();
  const { page } = ed;
  const template = pattern(4000, 40);
  await choose(ed, 'Template', 't.bin', template);
  await choose(ed, 'Set file', 'sets.txt', exampleSets);
  await choose(ed, 'Details file', 'quest.txt', exampleDetails);
  await choose(ed, 'Names file', 'mine.csv', Buffer.from(NAMES));
  await until(() => statusText(ed), 'Names file: mine.csv, 5 names, 5 warnings.', 'the names read');
  assert.equal(await value(await byLabel(page, 'Names as text')), NAMES.replace(/^\uFEFF/, '').replace(/\r\n/g, '\n'));
  const warnings = await texts(await allByRole(await byRole(page, 'list', 'Warnings in the names'), 'listitem'));
  const wanted = [
    /^mine\.csv:6: warning: chest\.1 20 already has a name \("Mail, heavy"\)/,
    /^mine\.csv:7: warning: 256 does not fit a weapon\.1 value \(at most 255\)/,
    /^mine\.csv:10: warning: a line holds three fields/,
    /^mine\.csv:11: warning: there is no kind "boots\.1"/,
    /^mine\.csv:13: warning: the name is empty/,
  ];
  assert.equal(warnings.length, wanted.length, warnings.join('\n'));
  wanted.forEach((re, i) => assert.match(warnings[i], re));
  const one = slotOf(page, 1);
  const chest = await byRole(one, 'combobox', 'Chest 1');
  assert.equal(await description(chest), '= Leather Mail');
  assert.equal(await description(await byLabel(one, 'Weapon 2')), '= Old Sword');
  assert.equal(await (await byLabel(one, 'Chest 2')).evaluate((e) => e.getAttribute('role')), null);
  assert.match(await description(await byLabel(page, 'Monster (hexadecimal)')), /= Big Bird$/);
  // Typing filters anywhere in the name, in any case; a choice stores its number.
  await fill(one, 'Chest 1', 'MAIL');
  const listbox = () => byRole(page, 'listbox', /.*/);
  await until(async () => texts(await allByRole(await listbox(), 'option')), ['Leather Mail 12', 'Mail, heavy 20'], 'the names that hold MAIL');
  assert.equal(await chest.evaluate((e) => e.getAttribute('aria-expanded')), 'true');
  await page.keyboard.press('ArrowDown');
  await page.keyboard.press('ArrowDown');
  await until(async () => (await byRole(await listbox(), 'option', /^Mail, heavy/)).evaluate((e) => e.getAttribute('aria-selected')), 'true', 'the second name marked');
  await page.keyboard.press('Enter');
  await until(() => value(chest), '20', 'the number chosen');
  await until(() => description(chest), '= Mail, heavy', 'the name of the number chosen');
  await until(async () => value(await byLabel(page, 'Sets as text')), /TORSE:\n20 0 0 0 0\n/, 'the number in the text');
  await fill(one, 'Item 1', 'herb');
  await (await byRole(page, 'option', /^Green Herb/)).click();
  await until(async () => value(await byLabel(one, 'Item 1')), '1', 'the item chosen with the mouse');
  // A name typed but not chosen is not stored.
  await fill(one, 'Item 2', 'nothing like it');
  await until(async () => text(await listbox()), /No name holds this\./, 'no name found');
  await page.keyboard.press('Escape');
  await (await byLabel(page, 'Title')).focus();
  await until(async () => value(await byLabel(one, 'Item 2')), '2', 'the item kept');
  const sets = await save(ed, 'Save set file');
  assert.doesNotMatch(sets.bytes.toString(), /Mail|Herb/);
  const quest = await build(ed);
  assert.ok(quest.bytes.equals(native('-3', template, sets.bytes, (await save(ed, 'Save details file')).bytes).quest));
  await ed.close();
});

test('two quests compared: each value that differs, with names, leading to its field; equal quests have none', async () => {
  const ed = await session.open();
  const { page } = ed;
  const template = pattern(5000, 41);
  const setsB = exampleSets.toString().replace(/(BEGIN SET: 2[\s\S]*?OBJETS:\n\d+\n)1,10\n/, '$12,10\n');
  assert.notEqual(setsB, exampleSets.toString());
  const a = native('-3', template, exampleSets, exampleDetails).quest;
  const b = native('-3', template, Buffer.from(setsB), Buffer.from(exampleDetails.toString().replace('MONSTRE:\n1f', 'MONSTRE:\n20'))).quest;
  await choose(ed, 'Names file', 'n.csv', Buffer.from('kind,number,name\nitem,1,Green Herb\nitem,2,Blue Herb\nmonster,0x1f,Big Bird\n'));
  await choose(ed, 'Quest file', 'a.pat', a);
  await until(() => statusText(ed), /Opened a\.pat/, 'the quest opened');
  await choose(ed, 'Compare with', 'b.pat', b);
  const diffs = () => byRole(page, 'region', 'Differences');
  const rows = async () => (await Promise.all((await allByRole(await diffs(), 'row')).map(text))).map((t) => t.replace(/\s+/g, ' ').trim());
  // A row's cells run together in its text: compared without spaces.
  const flat = async () => (await rows()).map((r) => r.replace(/ /g, ''));
  await until(flat, ['SetFieldIntheformsb.patTake', 'Monster(hexadecimal)1f(BigBird)20Usethisvalue', 'Set2Useallfromthisset', 'Set2Item11(GreenHerb)2(BlueHerb)Usethisvalue'], 'the differences');
  await click(diffs, 'button', 'Item 1');
  const item = await byLabel(slotOf(page, 2), 'Item 1');
  await until(() => item.evaluate((e) => e === document.activeElement), true, 'Item 1 of Set 2 focused');
  // Made equal in the forms: no differences.
  await fill(slotOf(page, 2), 'Item 1', '2');
  await fill(page, 'Monster (hexadecimal)', '20');
  await until(async () => text(await diffs()), /No differences/, 'no differences left');
  await fill(page, 'Title', 'Other');
  await until(async () => (await flat()).length, 2, 'one difference');
  assert.match((await flat())[1], /^Title/);
  await ed.close();
});

test('Firefox\'s accessibility tree names the page\'s fields as the tests find them', async () => {
  const ed = await session.open();
  const { page } = ed;
  await choose(ed, 'Names file', 'n.csv', Buffer.from('kind,number,name\nchest.1,12,Leather Mail\n'));
  await until(() => statusText(ed), /Names file: n\.csv/, 'the names read');
  const pairs = [['textbox', 'Title'], ['combobox', 'Game'], ['checkbox', 'Set 2 is used'], ['button', 'Build'], ['button', 'Undo'],
    ['group', 'Set 1'], ['region', 'Messages'], ['region', 'Differences'], ['textbox', 'Names as text'], ['textbox', 'Sets as text']];
  // Firefox builds its tree as it is asked: a query may come before it.
  const inTree = (scope, role, name) => until(() => scope.$$(`aria/${name}[role="${role}"]`), (found) => found.length === 1, `the ${role} ${name} in Firefox's tree`, 60000);
  for (const [role, name] of pairs) {
    const tree = await inTree(page, role, name);
    const ours = await (['textbox', 'checkbox'].includes(role) ? byLabel(page, name) : byRole(page, role, name));
    assert.equal(await tree[0].evaluate((e, o) => e === o, ours), true, `${role} ${name}`);
  }
  // A field with names is a combobox to Firefox too.
  await check(page, 'Set 1 is used');
  const slot = await byRole(page, 'group', 'Set 1');
  const tree = await inTree(slot, 'combobox', 'Chest 1');
  assert.equal(await tree[0].evaluate((e, o) => e === o, await byRole(slot, 'combobox', 'Chest 1')), true);
  await ed.close();
});
