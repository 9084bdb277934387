// Sets as units and the template as the starting point: a set copied,
// moved or swapped from its menu, its items taken from another, cleared
// or put back to the template; the template's details beside the forms,
// each field put back to it. Driven through the accessible names, each
// result compared with native zelvik on the page's saved texts.
import { test, expect } from '@playwright/test';
import AxeBuilder from '@axe-core/playwright';
import { readFileSync } from 'node:fs';
import { join } from 'node:path';
import { build, choose, dump, editorFolder, examples, native, openEditor, pattern, save, shots } from './helpers.js';

const place = editorFolder(test);
const exampleSets = readFileSync(join(examples, 'sets.txt'));
const exampleDetails = readFileSync(join(examples, 'quest.txt'));
const slot = (page, n) => page.getByRole('group', { name: `Set ${n}`, exact: true });
const said = (page) => page.locator('#history-said');
const undoSays = (page) => page.getByRole('button', { name: 'Undo' });

// A quest's five sets as zelvik-dump reads them back (every pair): the
// block of each slot, without its first line.
const slotsOf = (quest) => dump('-3', quest).sets.split(/^BEGIN SET:.*\n/m).slice(1);

// The page's saved texts built natively over the template: the same bytes
// as the page's own Build.
async function savedBuild(page, template) {
  const sets = (await save(page, 'Save set file')).bytes;
  const details = (await save(page, 'Save details file')).bytes;
  const built = (await build(page)).bytes;
  const made = native('-3', template, sets, details).quest;
  expect(Buffer.compare(made, built), 'the page\'s Build and zelvik on its saved texts').toBe(0);
  return made;
}

async function menu(page, n, command) {
  await page.getByRole('button', { name: `Set ${n} actions`, exact: true }).click();
  await page.getByRole('menuitem', { name: command, exact: true }).click();
}

test('a set copied, moved and swapped builds in its new slot the bytes it built in its own, template pairs past its items included', async ({ page }) => {
  await openEditor(page, place.folder);
  // Over a template whose bytes are no quest's: every slot's pairs past
  // the set's own are the template's, different in each slot.
  const noise = pattern(5000, 62);
  await choose(page, 'Template', 't.pat', noise);
  await choose(page, 'Set file', 'sets.txt', exampleSets);
  const before = slotsOf(await savedBuild(page, noise));
  // By the keyboard: the menu opens on its first command; letters and
  // arrows move; Enter runs one.
  await page.getByRole('button', { name: 'Set 1 actions', exact: true }).focus();
  await page.keyboard.press('Enter');
  await expect(page.getByRole('menuitem', { name: 'Copy to Set 2', exact: true })).toBeFocused();
  await page.keyboard.press('ArrowDown');
  await page.keyboard.press('ArrowDown');
  await page.keyboard.press('ArrowDown');
  await expect(page.getByRole('menuitem', { name: 'Copy to Set 5', exact: true })).toBeFocused();
  await page.keyboard.press('Enter');
  await expect(said(page)).toHaveText('Set 1 copied to Set 5.');
  await expect(page.getByRole('button', { name: 'Set 1 actions', exact: true })).toBeFocused();
  await expect(undoSays(page)).toHaveAccessibleDescription('Takes back Set 1 copied to Set 5.');
  let now = slotsOf(await savedBuild(page, noise));
  expect(now[4]).toBe(before[0]);
  expect(now.slice(0, 4)).toEqual(before.slice(0, 4));
  // Moved: the target builds the source's bytes; the source keeps the
  // template's.
  await menu(page, 2, 'Move to Set 4');
  await expect(said(page)).toHaveText('Set 2 moved to Set 4; Set 2 is not used now.');
  await expect(page.getByLabel('Set 2 is used')).not.toBeChecked();
  now = slotsOf(await savedBuild(page, noise));
  expect(now[3]).toBe(before[1]);
  expect(now[1]).toBe(slotsOf(noise)[1]);
  // Swapped with a set of its own and with one the template fills.
  await menu(page, 1, 'Swap with Set 3');
  await expect(said(page)).toHaveText('Set 1 swapped with Set 3.');
  now = slotsOf(await savedBuild(page, noise));
  expect([now[0], now[2]]).toEqual([before[2], before[0]]);
  await menu(page, 4, 'Swap with Set 2');
  now = slotsOf(await savedBuild(page, noise));
  expect([now[1], now[3]]).toEqual([before[1], slotsOf(noise)[1]]);
  // Each an undo step: four Undos give the set file's quest back.
  for (let i = 0; i < 4; i++) await undoSays(page).click();
  expect(slotsOf(await savedBuild(page, noise))).toEqual(before);
});

test('a used set written over asks first in the page; Cancel leaves it; the items of another set taken, the set cleared and put back to the template', async ({ page }) => {
  await openEditor(page, place.folder);
  const noise = pattern(5000, 63);
  await choose(page, 'Template', 't.pat', noise);
  await choose(page, 'Set file', 'sets.txt', exampleSets);
  const before = slotsOf(await savedBuild(page, noise));
  await menu(page, 1, 'Copy to Set 2');
  const over = page.getByRole('button', { name: 'Copy over Set 2', exact: true });
  await expect(over).toBeFocused();
  await expect(page.getByRole('status')).toContainText('Set 2 is used: copy Set 1 over it?');
  await page.getByRole('button', { name: 'Cancel', exact: true }).click();
  await expect(page.getByRole('status')).toContainText('Nothing changed.');
  expect(slotsOf(await savedBuild(page, noise))).toEqual(before);
  await menu(page, 1, 'Copy to Set 2');
  await page.keyboard.press('Enter');
  await expect(said(page)).toHaveText('Set 1 copied to Set 2.');
  expect(slotsOf(await savedBuild(page, noise))[1]).toBe(before[0]);
  // The items of Set 3 into Set 2: its pieces stay, its items build Set 3's.
  await menu(page, 2, 'Copy items from Set 3');
  await page.getByRole('button', { name: 'Copy the items of Set 3', exact: true }).click();
  await expect(said(page)).toHaveText('The items of Set 3 copied to Set 2.');
  const items = (block) => block.slice(block.indexOf('OBJETS:'));
  const pieces = (block) => block.slice(0, block.indexOf('OBJETS:'));
  let now = slotsOf(await savedBuild(page, noise));
  expect(items(now[1])).toBe(items(before[2]));
  expect(pieces(now[1])).toBe(pieces(before[0]));
  // Cleared: every value 0, over the template's pairs too.
  await menu(page, 2, 'Clear this set');
  await expect(said(page)).toHaveText('Set 2 cleared: every value is 0.');
  now = slotsOf(await savedBuild(page, noise));
  expect(now[1]).toMatch(/^TORSE:\n0 0 0 0 0\n/);
  expect(items(now[1])).toBe(`OBJETS:\n20\n${'0,0\n'.repeat(20)}`);
  // Put back to the template: unused, the template's bytes there.
  await menu(page, 2, 'Reset to the template');
  await expect(page.getByLabel('Set 2 is used')).not.toBeChecked();
  now = slotsOf(await savedBuild(page, noise));
  expect(now[1]).toBe(slotsOf(noise)[1]);
  await expect(undoSays(page)).toHaveAccessibleDescription('Takes back Set 2 put back to the template.');
});

test('the template\'s details beside the forms, marked where the quest keeps its bytes; a field and a set\'s field put back to the template build its bytes', async ({ page }) => {
  await openEditor(page, place.folder);
  const template = native('-3', pattern(5000, 64), exampleSets, exampleDetails).quest;
  await choose(page, 'Template', 't.pat', template);
  await page.getByText('The template\'s details', { exact: true }).click();
  const theirs = dump('-3', template).details;
  await expect(page.locator('#template-details')).toContainText('Training: Three Sets');
  // The forms' blank title is not the template's: a button puts it back.
  const reset = page.getByRole('button', { name: 'Reset Title to the template', exact: true });
  await reset.click();
  await expect(page.getByLabel('Title', { exact: true })).toHaveValue('Training: Three Sets');
  await expect(said(page)).toHaveText('Title put back to the template: the quest keeps the template\'s bytes there.');
  await expect(reset).toHaveCount(0);
  await expect(page.locator('#template-details dd').first()).toContainText('template');
  // Typed again, the mark goes and the button comes back.
  await page.getByLabel('Title', { exact: true }).fill('Mine');
  await expect(reset).toBeVisible();
  await reset.click();
  for (const name of ['Stars', 'Monster (hexadecimal)', 'Time (minutes)', 'Description']) {
    await page.getByRole('button', { name: `Reset ${name} to the template`, exact: true }).click();
  }
  const built = dump('-3', await savedBuild(page, template)).details;
  for (const keyword of ['TITLE:', 'ETOILES:', 'MONSTRE:', 'TEMPS:', 'DESCRIPTION:']) {
    const line = (text) => text.split('\n')[text.split('\n').indexOf(keyword) + 1];
    expect(line(built), keyword).toBe(line(theirs));
  }
  // A set's field: Chest of Set 1 put back to the template's.
  await page.getByLabel('Set 1 is used').check();
  await slot(page, 1).getByLabel('Chest 1', { exact: true }).fill('99');
  await slot(page, 1).getByText('The template\'s values in Set 1', { exact: true }).click();
  await slot(page, 1).getByRole('button', { name: 'Reset Chest to the template', exact: true }).click();
  await expect(slot(page, 1).getByLabel('Chest 1', { exact: true })).toHaveValue('12');
  const chest = (quest) => slotsOf(quest)[0].split('\n')[1];
  expect(chest(await savedBuild(page, template))).toBe(chest(template));
  await expect(undoSays(page)).toHaveAccessibleDescription('Takes back Chest in Set 1 put back to the template.');
});

test('a set\'s menu open, the template\'s panels unfolded, a used set asking, empty pairs folded: at 360 and 1280 px nothing scrolls sideways and axe finds nothing', async ({ page }) => {
  test.setTimeout(120000);
  await openEditor(page, place.folder);
  const zeros = Array(17).fill('0,0\n').join('');
  const sets = exampleSets.toString().replace('OBJETS:\n3\n1,10\n2,5\n34,2\n', `OBJETS:\n20\n1,10\n2,5\n34,2\n${zeros}`);
  await choose(page, 'Quest file', 'q.pat', native('-3', pattern(5000, 65), sets, exampleDetails).quest);
  await expect(slot(page, 1).getByRole('button', { name: '17 empty pairs kept', exact: true })).toBeVisible();
  await page.getByText('The template\'s details', { exact: true }).click();
  await slot(page, 1).getByText('The template\'s values in Set 1', { exact: true }).click();
  await page.getByLabel('Title', { exact: true }).fill('Mine');
  const views = [
    ['panels', async () => {}],
    ['asking', async () => {
      await menu(page, 1, 'Copy to Set 2');
      await expect(page.getByRole('button', { name: 'Copy over Set 2', exact: true })).toBeFocused();
    }],
    ['menu', async () => {
      await page.getByRole('button', { name: 'Set 2 actions', exact: true }).click();
      await expect(page.getByRole('menuitem', { name: 'Copy to Set 1', exact: true })).toBeFocused();
    }],
  ];
  for (const [name, step] of views) {
    await step();
    for (const width of [360, 1280]) {
      await page.setViewportSize({ width, height: 900 });
      expect(await page.evaluate(() => document.documentElement.scrollWidth), `${name} ${width}`).toBeLessThanOrEqual(width);
      const results = await new AxeBuilder({ page }).analyze();
      expect(results.violations.map((v) => `${v.id}: ${v.nodes.map((n) => n.target).join(', ')}`), `${name} ${width}`).toEqual([]);
      await page.screenshot({ path: join(shots, `editor-sets-${name}-${width}.png`), fullPage: name !== 'menu' });
    }
  }
});
