// The page has one state, changed only by the player: what it finishes
// late (its core starting, the kept work restored, names loaded) never
// writes over a field the player typed into.
import { test, expect } from '@playwright/test';
import { pathToFileURL } from 'node:url';
import { join } from 'node:path';
import { editorFolder } from './helpers.js';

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
