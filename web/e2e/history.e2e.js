// The history: every change a step, Undo takes back the newest only and
// never drops later work, Redo does it again, the steps listed by name,
// said to a screen reader and kept over a reload.
import { test, expect } from '@playwright/test';
import { readFileSync } from 'node:fs';
import { join } from 'node:path';
import { build, choose, editorFolder, examples, native, openEditor, pattern, reload, save } from './helpers.js';

const place = editorFolder(test);
const exampleSets = readFileSync(join(examples, 'sets.txt'));
const exampleDetails = readFileSync(join(examples, 'quest.txt'));
const undo = (page) => page.getByRole('button', { name: 'Undo', exact: true });
const redo = (page) => page.getByRole('button', { name: 'Redo', exact: true });
const title = (page) => page.getByLabel('Title', { exact: true });
const said = (page) => page.locator('#history-said');

// The page's build, and native zelvik on the page's saved texts over the
// same template, agree.
async function buildsAsSaved(page, template) {
  const got = await build(page);
  const want = native('-3', template, (await save(page, 'Save set file')).bytes, (await save(page, 'Save details file')).bytes);
  expect(got.bytes.equals(want.quest)).toBe(true);
  return got.bytes;
}

test('Undo takes back the template chosen after an edit, and only it; Redo does it again; keys and the list say the same', async ({ page }) => {
  await openEditor(page, place.folder);
  const made = native('-3', pattern(5000, 61), exampleSets, exampleDetails).quest;
  const template = native('-3', pattern(5000, 62), exampleSets, Buffer.from('TITLE:\nOther\n')).quest;
  await choose(page, 'Quest file', 'q.pat', made);
  await title(page).fill('My edit');
  await title(page).blur();
  await choose(page, 'Template', 't.pat', template);
  await expect(page.locator('#template-info')).toContainText('t.pat');
  await expect(undo(page)).toHaveAccessibleDescription('Takes back Template t.pat.');
  await page.getByText('History', { exact: true }).click();
  await expect(page.getByRole('list', { name: 'History, the newest first' }).getByRole('listitem'))
    .toHaveText(['Template t.pat', 'Title typed as "My edit"', 'Quest file q.pat']);
  await undo(page).click();
  await expect(page.locator('#template-info')).toContainText('q.pat');
  await expect(title(page)).toHaveValue('My edit');
  await expect(said(page)).toHaveText('Took back Template t.pat.');
  await expect(redo(page)).toHaveAccessibleDescription('Does again Template t.pat.');
  await expect(page.getByRole('list', { name: 'History, the newest first' }).getByRole('listitem'))
    .toHaveText(['Template t.pat (taken back)', 'Title typed as "My edit"', 'Quest file q.pat']);
  const onQuest = await buildsAsSaved(page, made);
  // Ctrl+Shift+Z and Ctrl+Y do again, Ctrl+Z takes back.
  await page.keyboard.press('Control+Shift+Z');
  await expect(page.locator('#template-info')).toContainText('t.pat');
  await expect(said(page)).toHaveText('Did again Template t.pat.');
  await expect(title(page)).toHaveValue('My edit');
  await buildsAsSaved(page, template);
  await page.keyboard.press('Control+Z');
  await page.keyboard.press('Control+Z');
  await expect(title(page)).not.toHaveValue('My edit');
  await page.keyboard.press('Control+Y');
  await expect(title(page)).toHaveValue('My edit');
  await expect(page.locator('#template-info')).toContainText('q.pat');
  expect((await build(page)).bytes.equals(onQuest)).toBe(true);
  // A new step leaves nothing to do again.
  await page.getByLabel('Stars', { exact: true }).fill('2');
  await expect(redo(page)).toBeDisabled();
});

test('the typing in one field until it is left is one step; Undo after a reload still takes back the newest', async ({ page }) => {
  await openEditor(page, place.folder);
  await choose(page, 'Template', 't.pat', native('-3', pattern(5000, 63), exampleSets, exampleDetails).quest);
  await title(page).pressSequentially('Abc');
  await page.getByLabel('Stars', { exact: true }).fill('4');
  await page.getByLabel('Stars', { exact: true }).blur();
  await expect(undo(page)).toHaveAccessibleDescription('Takes back Stars typed as "4".');
  await reload(page);
  await expect(undo(page)).toHaveAccessibleDescription('Takes back Stars typed as "4".');
  await undo(page).click();
  await expect(page.getByLabel('Stars', { exact: true })).not.toHaveValue('4');
  await expect(title(page)).toHaveValue('Abc');
  await expect(undo(page)).toHaveAccessibleDescription('Takes back Title typed as "Abc".');
  await undo(page).click();
  await expect(title(page)).toHaveValue('');
  await expect(undo(page)).toHaveAccessibleDescription('Takes back Template t.pat.');
  await redo(page).click();
  await expect(title(page)).toHaveValue('Abc');
});

test('a Game switch, Clear all work, a names edit and the sets\' shape are steps, each taken back alone', async ({ page }) => {
  await openEditor(page, place.folder);
  await page.getByLabel('Game', { exact: true }).selectOption('MHP3rd');
  await page.getByLabel('Set 1 is used').check();
  await page.getByRole('group', { name: 'Set 1', exact: true }).getByRole('button', { name: 'Add an item', exact: true }).click();
  await page.getByLabel('Game', { exact: true }).selectOption('MHFU');
  await page.getByLabel('Names as text').fill('kind,number,name\nitem,1,Herb\n');
  await page.getByLabel('Names as text').blur();
  await expect(undo(page)).toHaveAccessibleDescription('Takes back the names typed.');
  await page.getByRole('button', { name: 'Clear all work' }).click();
  await undo(page).click();
  await expect(page.getByLabel('Names as text')).toHaveValue('kind,number,name\nitem,1,Herb\n');
  await undo(page).click();
  await expect(page.getByLabel('Names as text')).toHaveValue('');
  await expect(page.getByLabel('Game', { exact: true })).toHaveValue('1');
  await undo(page).click();
  await expect(page.getByLabel('Game', { exact: true })).toHaveValue('0');
  await expect(page.getByRole('group', { name: 'Set 1', exact: true }).getByLabel('Item 1', { exact: true })).toBeVisible();
  await undo(page).click();
  await expect(page.getByRole('group', { name: 'Set 1', exact: true }).getByLabel('Item 1', { exact: true })).toHaveCount(0);
  await expect(page.getByLabel('Set 1 is used')).toBeChecked();
});

test('Ctrl+Z in the names text just typed takes back that typing, read first', async ({ page }) => {
  await openEditor(page, place.folder);
  const names = page.getByLabel('Names as text');
  await names.fill('kind,number,name\nitem,1,Herb\n');
  await page.keyboard.press('Control+Z');
  await expect(names).toHaveValue('');
  await expect(said(page)).toHaveText('Took back the names typed.');
  await page.keyboard.press('Control+Y');
  await expect(names).toHaveValue('kind,number,name\nitem,1,Herb\n');
});
