// The keyboard: one Tab stop per value, "Name this value" by Alt+N from
// its field, Tab from Item N to Quantity N.
import { test, expect } from '@playwright/test';
import { choose, editorFolder, openEditor } from './helpers.js';

const place = editorFolder(test);
const slot = (page, n) => page.getByRole('group', { name: `Set ${n}`, exact: true });
const focusedId = (page) => page.evaluate(() => document.activeElement.id);

for (const names of [false, true]) {
  test(`Tab crosses a set's values one stop each, Item N to Quantity N${names ? ', with a names file' : ''}`, async ({ page }) => {
    await openEditor(page, place.folder);
    if (names) await choose(page, 'Names file', 'n.csv', Buffer.from('kind,number,name\nitem,1,Herb\nweapon.1,2,Sword\n'));
    await page.getByLabel('Set 1 is used').check();
    const one = slot(page, 1);
    for (let i = 0; i < 3; i++) await one.getByRole('button', { name: 'Add an item', exact: true }).click();
    await expect(one.getByLabel('Item 3', { exact: true })).toBeVisible();
    // The pieces' values, one Tab each.
    const pieces = [['torse', 5], ['gants', 5], ['taille', 5], ['jambes', 5], ['casque', 5], ['arme', 6]];
    const ids = pieces.flatMap(([key, n]) => Array.from({ length: n }, (_, i) => `set-0-${key}-${i}`));
    await page.locator(`#${ids[0]}`).focus();
    for (const id of ids.slice(1)) {
      await page.keyboard.press('Tab');
      expect(await focusedId(page)).toBe(id);
    }
    for (let pair = 0; pair < 3; pair++) {
      await page.locator(`#set-0-objets-${2 * pair}`).focus();
      await page.keyboard.press('Tab');
      expect(await focusedId(page), `Tab from Item ${pair + 1}`).toBe(`set-0-objets-${2 * pair + 1}`);
      // Remove is no Tab stop: Quantity N to Item N + 1, the last to Add.
      await page.keyboard.press('Tab');
      expect(await focusedId(page), `Tab from Quantity ${pair + 1}`).toBe(pair < 2 ? `set-0-objets-${2 * pair + 2}` : 'add-0');
    }
    // Still a button for a pointer, with its name.
    await expect(one.getByRole('button', { name: 'Remove item 2', exact: true })).toBeVisible();
  });
}

test('Ctrl+Delete in an item\'s field removes its pair as one step, said; Undo brings it back', async ({ page }) => {
  await openEditor(page, place.folder);
  await page.getByLabel('Set 1 is used').check();
  const one = slot(page, 1);
  for (let i = 0; i < 2; i++) await one.getByRole('button', { name: 'Add an item', exact: true }).click();
  await one.getByLabel('Item 1', { exact: true }).fill('11');
  await one.getByLabel('Item 2', { exact: true }).fill('22');
  await one.getByLabel('Item 1', { exact: true }).focus();
  await page.keyboard.press('Control+Delete');
  await expect(one.getByLabel('Item 1', { exact: true })).toHaveValue('22');
  await expect(one.getByLabel('Item 2', { exact: true })).toHaveCount(0);
  await expect(page.locator('#history-said')).toHaveText('Item 1 of Set 1 removed.');
  await expect(page.getByRole('button', { name: 'Undo' })).toHaveAccessibleDescription('Takes back item 1 of Set 1 removed.');
  // Delete alone still deletes a character.
  await one.getByLabel('Item 1', { exact: true }).press('Home');
  await one.getByLabel('Item 1', { exact: true }).press('Delete');
  await expect(one.getByLabel('Item 1', { exact: true })).toHaveValue('2');
  await page.getByRole('button', { name: 'Undo' }).click();
  await page.getByRole('button', { name: 'Undo' }).click();
  await expect(one.getByLabel('Item 1', { exact: true })).toHaveValue('11');
  await expect(one.getByLabel('Item 2', { exact: true })).toHaveValue('22');
});

test('Alt+N from a value opens "Name this value", shown while the field is in use', async ({ page }) => {
  await openEditor(page, place.folder);
  await page.getByLabel('Set 1 is used').check();
  const chest = slot(page, 1).getByLabel('Chest 3', { exact: true });
  await chest.fill('7');
  const button = chest.locator('..').getByRole('button', { name: 'Name this value' });
  await page.getByLabel('Title', { exact: true }).focus();
  await expect(button).toBeHidden();
  await chest.focus();
  await expect(button).toBeVisible();
  await page.keyboard.press('Alt+N');
  const field = page.getByLabel('Name for Chest 3 (7)');
  await expect(field).toBeFocused();
  await field.fill('Ring');
  await page.keyboard.press('Enter');
  await expect(page.getByLabel('Names as text')).toHaveValue('kind,number,name\nchest.3,7,Ring\n');
  await expect(slot(page, 1).getByLabel('Chest 3', { exact: true })).toBeFocused();
  // In the details too.
  await page.getByLabel('Monster (hexadecimal)', { exact: true }).fill('2a');
  await page.keyboard.press('Alt+N');
  await expect(page.getByLabel('Name for Monster (hexadecimal) (2a)')).toBeFocused();
});
