// Names for the numbers and two quests compared, as a player uses them:
// a names file with awkward lines, names chosen in the forms' comboboxes,
// a value named on the page and the names file saved and loaded back, a
// quest compared with another that differs in known places; the page in
// light and dark, at 360 and 1280 px.
import { test, expect } from '@playwright/test';
import AxeBuilder from '@axe-core/playwright';
import { readFileSync, statSync } from 'node:fs';
import { join } from 'node:path';
import { build, choose, editor, editorFolder, examples, native, openEditor, pattern, save, shots } from './helpers.js';

const place = editorFolder(test);
const open = (page) => openEditor(page, place.folder);
const exampleSets = readFileSync(join(examples, 'sets.txt'));
const exampleDetails = readFileSync(join(examples, 'quest.txt'));
const slot = (page, n) => page.getByRole('group', { name: `Set ${n}`, exact: true });
const names = (page) => page.getByLabel('Names as text', { exact: true });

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

test('a names file is read with its warnings by line; its names are chosen in the forms and only numbers reach the texts', async ({ page }) => {
  await open(page);
  const template = pattern(4000, 40);
  await choose(page, 'Template', 't.bin', template);
  await choose(page, 'Set file', 'sets.txt', exampleSets);
  await choose(page, 'Details file', 'quest.txt', exampleDetails);
  await choose(page, 'Names file', 'mine.csv', Buffer.from(NAMES));
  await expect(page.getByRole('status')).toHaveText('Names file: mine.csv, 5 names, 5 warnings.');
  // (A text field holds its lines' ends as LF.)
  await expect(names(page)).toHaveValue(NAMES.replace(/^\uFEFF/, '').replace(/\r\n/g, '\n'));
  const warnings = page.locator('#names-warnings li');
  await expect(warnings).toHaveText([
    /^mine\.csv:6: warning: chest\.1 20 already has a name \("Mail, heavy"\)/,
    /^mine\.csv:7: warning: 256 does not fit a weapon\.1 value \(at most 255\)/,
    /^mine\.csv:10: warning: a line holds three fields/,
    /^mine\.csv:11: warning: there is no kind "boots\.1"/,
    /^mine\.csv:13: warning: the name is empty/,
  ]);
  const chest = slot(page, 1).getByLabel('Chest 1', { exact: true });
  await expect(chest).toHaveAttribute('role', 'combobox');
  await expect(chest).toHaveAccessibleDescription('= Leather Mail');
  await expect(slot(page, 1).getByLabel('Weapon 2', { exact: true })).toHaveAccessibleDescription('= Old Sword');
  await expect(slot(page, 1).getByLabel('Chest 2', { exact: true })).not.toHaveAttribute('role', 'combobox');
  await expect(page.getByLabel('Monster (hexadecimal)', { exact: true })).toHaveAccessibleDescription(/= Big Bird$/);
  // Typing filters anywhere in the name, in any case; a choice stores its number.
  await chest.fill('MAIL');
  const listbox = page.getByRole('listbox');
  await expect(listbox.getByRole('option')).toHaveText(['Leather Mail 12', 'Mail, heavy 20']);
  await expect(chest).toHaveAttribute('aria-expanded', 'true');
  await page.keyboard.press('ArrowDown');
  await page.keyboard.press('ArrowDown');
  await expect(listbox.getByRole('option', { name: /^Mail, heavy/ })).toHaveAttribute('aria-selected', 'true');
  await page.keyboard.press('Enter');
  await expect(chest).toHaveValue('20');
  await expect(chest).toHaveAccessibleDescription('= Mail, heavy');
  await expect(page.getByLabel('Sets as text')).toHaveValue(/TORSE:\n20 0 0 0 0\n/);
  await slot(page, 1).getByLabel('Item 1', { exact: true }).fill('herb');
  await page.getByRole('option', { name: /^Green Herb/ }).click();
  await expect(slot(page, 1).getByLabel('Item 1', { exact: true })).toHaveValue('1');
  // A name typed but not chosen is not stored.
  await slot(page, 1).getByLabel('Item 2', { exact: true }).fill('nothing like it');
  await expect(page.getByRole('listbox')).toContainText('No name holds this.');
  await page.keyboard.press('Escape');
  await page.getByLabel('Title', { exact: true }).focus();
  await expect(slot(page, 1).getByLabel('Item 2', { exact: true })).toHaveValue('2');
  const sets = await save(page, 'Save set file');
  expect(sets.bytes.toString()).not.toMatch(/Mail|Herb/);
  const quest = await build(page);
  expect(quest.bytes.equals(native('-3', template, sets.bytes, (await save(page, 'Save details file')).bytes).quest)).toBe(true);
});

test('Name this value adds a line to the names, Escape cancels; the names file saved loads back the same', async ({ page }) => {
  await open(page);
  await page.getByLabel('Set 1 is used').check();
  const chest = slot(page, 1).getByLabel('Chest 3', { exact: true });
  await chest.fill('7');
  await expect(chest).toHaveAccessibleDescription('');
  await chest.focus();
  const cell = chest.locator('..');
  await cell.getByRole('button', { name: 'Name this value' }).click();
  const field = page.getByLabel('Name for Chest 3 (7)');
  await expect(field).toBeFocused();
  await field.fill('Ring, "gold"');
  await page.keyboard.press('Enter');
  await expect(names(page)).toHaveValue('kind,number,name\nchest.3,7,"Ring, ""gold"""\n');
  await expect(slot(page, 1).getByLabel('Chest 3', { exact: true })).toHaveAccessibleDescription('= Ring, "gold"');
  await expect(slot(page, 1).getByLabel('Chest 3', { exact: true })).toBeFocused();
  // Escape: nothing added.
  await page.getByLabel('Monster (hexadecimal)', { exact: true }).fill('2a');
  await page.getByLabel('Monster (hexadecimal)', { exact: true }).focus();
  await page.locator('#details').getByRole('button', { name: 'Name this value' }).click();
  await page.getByLabel('Name for Monster (hexadecimal) (2a)').fill('Not kept');
  await page.keyboard.press('Escape');
  await expect(page.getByLabel('Monster (hexadecimal)', { exact: true })).toBeFocused();
  await expect(names(page)).not.toHaveValue(/Not kept/);
  // The text edited by hand is read in step.
  await names(page).fill('kind,number,name\nchest.3,7,"Ring, ""gold"""\nmonster,0x2a,Horned one\n');
  await expect(page.getByLabel('Monster (hexadecimal)', { exact: true })).toHaveAccessibleDescription(/= Horned one$/);
  const saved = await save(page, 'Save names file');
  expect(saved.name).toBe('names.csv');
  await page.getByRole('button', { name: 'Clear all work' }).click();
  await expect(names(page)).toHaveValue('');
  await choose(page, 'Names file', saved.name, saved.bytes);
  await expect(names(page)).toHaveValue('kind,number,name\nchest.3,7,"Ring, ""gold"""\nmonster,0x2a,Horned one\n');
});

test('two quests compared: each value that differs, in the order of the forms, with names, leading to its field; equal quests have none', async ({ page }) => {
  await open(page);
  const template = pattern(5000, 41);
  const setsB = exampleSets.toString().replace(/(BEGIN SET: 2[\s\S]*?OBJETS:\n\d+\n)1,10\n/, '$12,10\n');
  expect(setsB).not.toBe(exampleSets.toString());
  const a = native('-3', template, exampleSets, exampleDetails).quest;
  const b = native('-3', template, Buffer.from(setsB), Buffer.from(exampleDetails.toString().replace('MONSTRE:\n1f', 'MONSTRE:\n20'))).quest;
  await choose(page, 'Names file', 'n.csv', Buffer.from('kind,number,name\nitem,1,Green Herb\nitem,2,Blue Herb\nmonster,0x1f,Big Bird\n'));
  await choose(page, 'Quest file', 'a.pat', a);
  await choose(page, 'Compare with', 'b.pat', b);
  const diffs = page.getByRole('region', { name: 'Differences' });
  await expect(diffs.getByRole('row')).toHaveText([
    'SetFieldIn the formsb.patTake',
    'Monster (hexadecimal)1f (Big Bird)20Use this value',
    'Set 2Use all from this set',
    'Set 2Item 11 (Green Herb)2 (Blue Herb)Use this value',
  ]);
  await diffs.getByRole('button', { name: 'Item 1' }).click();
  await expect(slot(page, 2).getByLabel('Item 1', { exact: true })).toBeFocused();
  // Made equal in the forms: no differences.
  await slot(page, 2).getByLabel('Item 1', { exact: true }).fill('2');
  await page.getByLabel('Monster (hexadecimal)', { exact: true }).fill('20');
  await expect(diffs).toContainText('No differences');
  await page.getByLabel('Title', { exact: true }).fill('Other');
  await expect(diffs.getByRole('row')).toHaveCount(2);
  await expect(diffs.getByRole('row').nth(1)).toContainText('Title');
  await expect(diffs.getByRole('button', { name: 'Use all from this set' })).toHaveCount(0);
});

test('names loaded and differences shown, light and dark, at 360 and 1280 px: axe finds nothing, the page is one file under 400 KiB', async ({ page }) => {
  // Eight runs of axe over the forms of an opened quest (every item pair
  // of its five sets), while other tests run beside it.
  test.setTimeout(180000);
  expect(statSync(editor).size).toBeLessThan(400 * 1024);
  await open(page);
  const template = pattern(5000, 42);
  const a = native('-3', template, exampleSets, exampleDetails).quest;
  const b = native('-3', template, exampleSets, Buffer.from(exampleDetails.toString().replace('ETOILES:\n6', 'ETOILES:\n7'))).quest;
  await choose(page, 'Names file', 'names.csv', readFileSync(join(examples, 'names.csv')));
  await choose(page, 'Quest file', 'a.pat', a);
  await choose(page, 'Compare with', 'b.pat', b);
  await expect(page.getByRole('region', { name: 'Differences' }).getByRole('row')).toHaveCount(2);
  for (const scheme of ['light', 'dark']) {
    await page.emulateMedia({ colorScheme: scheme });
    for (const width of [360, 1280]) {
      await page.setViewportSize({ width, height: 900 });
      expect(await page.evaluate(() => document.documentElement.scrollWidth), `${scheme} ${width}`).toBeLessThanOrEqual(width);
      const results = await new AxeBuilder({ page }).analyze();
      expect(results.violations.map((v) => `${v.id}: ${v.nodes.map((n) => n.target).join(', ')}`), `${scheme} ${width}`).toEqual([]);
      await page.screenshot({ path: join(shots, `editor-names-${scheme}-${width}.png`), fullPage: true });
    }
  }
  await page.emulateMedia({ media: 'print', colorScheme: 'light' });
  await expect(page.getByRole('region', { name: 'Build bar' })).toBeHidden();
  await expect(page.getByLabel('Title', { exact: true })).toBeVisible();
});
