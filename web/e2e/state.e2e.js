// The page has one state, changed only by the player: what it finishes
// late (its core starting, the kept work restored, names loaded) never
// writes over a field the player typed into.
import { test, expect } from '@playwright/test';
import { pathToFileURL } from 'node:url';
import { join } from 'node:path';
import { editorFolder, examples, native, pattern } from './helpers.js';
import { readFileSync } from 'node:fs';

const place = editorFolder(test);
const url = () => pathToFileURL(join(place.folder, 'zelvik-editor.html')).href;

// One player in a page of their own: kept work from a first visit, then
// the page opened again and, `after` ms later, Set 1 ticked, six items
// added and 101…106 typed into them.
async function typeAt(browser, after) {
  const context = await browser.newContext();
  const page = await context.newPage();
  try {
    await page.goto(url());
    await expect(page.locator('body[data-ready=true]')).toHaveCount(1, { timeout: 30000 });
    await page.getByLabel('Title', { exact: true }).fill('Kept');
    await page.getByLabel('Stars', { exact: true }).fill('3');
    await page.getByLabel('Save the quest as').fill('kept.pat');
    await page.goto(url());
    await page.waitForTimeout(after);
    await page.getByLabel('Save the quest as').fill('mine.pat');
    const one = page.getByRole('group', { name: 'Set 1', exact: true });
    await page.getByLabel('Set 1 is used').check();
    for (let i = 0; i < 6; i++) await one.getByRole('button', { name: 'Add an item', exact: true }).click();
    for (let i = 1; i <= 6; i++) await one.getByLabel(`Item ${i}`, { exact: true }).fill(String(100 + i));
    await page.getByLabel('Title', { exact: true }).fill('Mine');
    await expect(page.locator('body[data-ready=true]')).toHaveCount(1, { timeout: 30000 });
    await page.waitForTimeout(300);
    const got = [];
    for (let i = 1; i <= 6; i++) got.push(await one.getByLabel(`Item ${i}`, { exact: true }).inputValue());
    got.push(await page.getByLabel('Title', { exact: true }).inputValue());
    got.push(await page.getByLabel('Save the quest as').inputValue());
    got.push(await page.locator('#bar-summary').textContent());
    const text = await page.getByLabel('Sets as text').inputValue();
    const details = await page.getByLabel('Details as text').inputValue();
    return { after, got, text, details };
  } finally {
    await context.close();
  }
}

test('typing from 0 to 1,500 ms after the page opens keeps every value typed, in the forms and in the texts', async ({ browser }) => {
  test.setTimeout(180000);
  const times = Array.from({ length: 31 }, (_, i) => i * 50);
  const results = [];
  for (let i = 0; i < times.length; i += 8) results.push(...await Promise.all(times.slice(i, i + 8).map((t) => typeAt(browser, t))));
  for (const r of results) {
    expect(r.got, `typed ${r.after} ms after opening`).toEqual(['101', '102', '103', '104', '105', '106', 'Mine', 'mine.pat', 'mine.pat, no template yet, no warnings. Ctrl+Enter builds.']);
    expect(r.text, `typed ${r.after} ms after opening`).toMatch(/OBJETS:\n6\n101,0\n102,0\n103,0\n104,0\n105,0\n106,0\n/);
    expect(r.details, `typed ${r.after} ms after opening`).toMatch(/TITLE:\nMine\n/);
    expect(r.details, `typed ${r.after} ms after opening`).toMatch(/ETOILES:\n3\n/);
  }
});

test('a field that names load into keeps its element, its focus, its caret and what is typed', async ({ page }) => {
  await page.goto(url());
  await expect(page.locator('body[data-ready=true]')).toHaveCount(1, { timeout: 30000 });
  await page.getByLabel('Set 1 is used').check();
  const weapon = page.getByRole('group', { name: 'Set 1', exact: true }).getByLabel('Weapon 1', { exact: true });
  await weapon.click();
  await page.keyboard.press('Control+A');
  await page.keyboard.type('123');
  await page.keyboard.press('ArrowLeft');
  await page.evaluate(() => { window.typedInto = document.activeElement; });
  await page.getByLabel('Names file', { exact: true }).setInputFiles({ name: 'n.csv', mimeType: 'text/csv', buffer: Buffer.from('kind,number,name\nweapon.1,123,Sword\n') });
  await expect(page.getByRole('status')).toContainText('Names file: n.csv, 1 name.');
  await expect(weapon).toHaveAttribute('role', 'combobox');
  expect(await page.evaluate(() => document.activeElement === window.typedInto && window.typedInto.isConnected)).toBe(true);
  await expect(weapon).toBeFocused();
  await expect(weapon).toHaveValue('123');
  expect(await weapon.evaluate((e) => [e.selectionStart, e.selectionEnd])).toEqual([2, 2]);
  await page.keyboard.type('4');
  await expect(weapon).toHaveValue('1243');
  await expect(page.getByLabel('Sets as text')).toHaveValue(/ARME:\n1243 /);
  // Its name is said once the number is one of the names.
  await page.keyboard.press('Backspace');
  await page.keyboard.press('Delete');
  await page.keyboard.type('3');
  await expect(weapon).toHaveAccessibleDescription(/= Sword/);
});

// The page opened again with its kept work restored slowly: IndexedDB's
// answers come `ms` later, so that the player types first (a script
// given to the page: its argument passed along, no closure).
const slowKeptWork = (ms) => {
  const open = IDBFactory.prototype.open;
  IDBFactory.prototype.open = function slowOpen(...args) {
    const r = open.apply(this, args);
    let handler = null;
    r.addEventListener('success', (e) => setTimeout(() => handler?.call(r, e), ms));
    Object.defineProperty(r, 'onsuccess', { get: () => handler, set: (f) => { handler = f; } });
    return r;
  };
};

test('what the kept work had where the player typed before it was restored is offered beside the field, and taken as a step', async ({ browser }) => {
  const context = await browser.newContext();
  const page = await context.newPage();
  try {
    await page.goto(url());
    await expect(page.locator('body[data-ready=true]')).toHaveCount(1, { timeout: 30000 });
    await page.getByLabel('Stars', { exact: true }).fill('3');
    await page.getByLabel('Title', { exact: true }).fill('Kept');
    await page.getByLabel('Save the quest as').fill('kept.pat');
    await expect(page.getByLabel('Details as text')).toHaveValue(/TITLE:\nKept\n/);
    const kept = await page.getByLabel('Details as text').inputValue();
    await page.addInitScript(slowKeptWork, 2000);
    await page.goto(url());
    // Typed while the kept work is still being restored.
    const mine = kept.replace('TITLE:\nKept\n', 'TITLE:\nMine\n').replace(/ETOILES:\n3\n/, 'ETOILES:\n5\n');
    await page.getByLabel('Details as text').fill(mine);
    await page.getByLabel('Save the quest as').fill('mine.pat');
    expect(await page.locator('body[data-ready=true]').count()).toBe(0);
    await expect(page.locator('body[data-ready=true]')).toHaveCount(1, { timeout: 30000 });
    // The player's values stay; the kept ones are offered beside them.
    await expect(page.getByLabel('Title', { exact: true })).toHaveValue('Mine');
    await expect(page.getByLabel('Stars', { exact: true })).toHaveValue('5');
    await expect(page.getByLabel('Save the quest as')).toHaveValue('mine.pat');
    const useText = page.getByRole('button', { name: 'Use the kept details text', exact: true });
    await expect(useText).toBeVisible();
    await expect(page.getByLabel('Details as text')).toHaveAccessibleDescription(/Your last visit kept another details text \(\d+ lines, \d+ bytes\)\./);
    const useName = page.getByRole('button', { name: 'Use kept.pat', exact: true });
    await expect(page.getByLabel('Save the quest as')).toHaveAccessibleDescription('Your last visit had kept.pat.');
    // Taken: the forms follow, each a step of its own that Undo takes back.
    await useText.click();
    await expect(page.getByLabel('Title', { exact: true })).toHaveValue('Kept');
    await expect(page.getByLabel('Stars', { exact: true })).toHaveValue('3');
    await expect(page.getByLabel('Details as text')).toHaveValue(kept);
    await expect(useText).toHaveCount(0);
    await useName.click();
    await expect(page.getByLabel('Save the quest as')).toHaveValue('kept.pat');
    await expect(page.locator('#bar-summary')).toContainText('kept.pat, no template yet');
    await page.getByRole('button', { name: 'Undo' }).click();
    await expect(page.getByLabel('Save the quest as')).toHaveValue('mine.pat');
    await page.getByRole('button', { name: 'Undo' }).click();
    await expect(page.getByLabel('Title', { exact: true })).toHaveValue('Mine');
  } finally {
    await context.close();
  }
});

test('names typed while a names file is read stay, and the file is offered beside them', async ({ page }) => {
  // The file's bytes come a moment late, as a large file's would.
  await page.addInitScript(() => {
    const read = Blob.prototype.arrayBuffer;
    Blob.prototype.arrayBuffer = function slowRead() {
      return new Promise((resolve) => setTimeout(resolve, this.name?.startsWith('slow') ? 1500 : 0)).then(() => read.call(this));
    };
  });
  await page.goto(url());
  await expect(page.locator('body[data-ready=true]')).toHaveCount(1, { timeout: 30000 });
  await page.getByLabel('Names file', { exact: true }).setInputFiles({ name: 'slow.csv', mimeType: 'text/csv', buffer: Buffer.from('kind,number,name\nitem,1,Herb\n') });
  const typed = 'kind,number,name\nitem,2,Mine\n';
  await page.getByLabel('Names as text').fill(typed);
  const use = page.getByRole('button', { name: 'Use slow.csv', exact: true });
  await expect(use).toBeVisible();
  await expect(page.getByLabel('Names as text')).toHaveValue(typed);
  await expect(page.locator('#namesfile-info')).toHaveText('names.csv: 1 name.');
  await use.click();
  await expect(page.getByLabel('Names as text')).toHaveValue('kind,number,name\nitem,1,Herb\n');
  await expect(page.locator('#namesfile-info')).toHaveText('slow.csv: 1 name.');
  await expect(page.getByRole('button', { name: 'Undo' })).toHaveAccessibleDescription('Takes back Names file slow.csv.');
});

test('a name typed while a quest file is read stays; the quest\'s own name is offered beside it', async ({ page }) => {
  await page.addInitScript(() => {
    const read = Blob.prototype.arrayBuffer;
    Blob.prototype.arrayBuffer = function slowRead() {
      return new Promise((resolve) => setTimeout(resolve, this.name?.startsWith('slow') ? 1500 : 0)).then(() => read.call(this));
    };
  });
  await page.goto(url());
  await expect(page.locator('body[data-ready=true]')).toHaveCount(1, { timeout: 30000 });
  const quest = native('-3', pattern(3000, 66), readFileSync(join(examples, 'sets.txt')), readFileSync(join(examples, 'quest.txt'))).quest;
  await page.getByLabel('Quest file', { exact: true }).setInputFiles({ name: 'slow.pat', mimeType: 'application/octet-stream', buffer: quest });
  await page.getByLabel('Save the quest as').fill('mine.pat');
  await expect(page.getByRole('status')).toContainText('Opened slow.pat');
  await expect(page.getByLabel('Save the quest as')).toHaveValue('mine.pat');
  await expect(page.locator('#bar-summary')).toContainText('mine.pat, from slow.pat');
  const use = page.getByRole('button', { name: 'Use slow.pat', exact: true });
  await expect(page.getByLabel('Save the quest as')).toHaveAccessibleDescription('slow.pat was opened after you typed this name; the name you typed stays.');
  await use.click();
  await expect(page.getByLabel('Save the quest as')).toHaveValue('slow.pat');
  await expect(page.locator('#bar-summary')).toContainText('slow.pat, from slow.pat');
  await expect(use).toHaveCount(0);
});
