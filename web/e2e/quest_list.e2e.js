// A folder of quests at a glance, as a player uses it: several files and
// a folder chosen, each listed with its game, title, monster (named),
// stars and size, or why it is no quest; sorted by a column; one opened,
// one taken as the template, two compared; the names kept over a reload.
// Each quest built is compared with native zelvik on the page's saved
// texts.
import { test, expect } from '@playwright/test';
import AxeBuilder from '@axe-core/playwright';
import { mkdtempSync, readFileSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { build, choose, editorFolder, examples, file, native, openEditor, pattern, reload, save, shots } from './helpers.js';

const place = editorFolder(test);
const exampleSets = readFileSync(join(examples, 'sets.txt')).toString();
const exampleDetails = readFileSync(join(examples, 'quest.txt')).toString();
const list = (page) => page.getByRole('region', { name: 'Quest files listed' });
const rowOf = (page, name) => list(page).getByRole('row').filter({ has: page.getByRole('rowheader', { name, exact: true }) });
const names = async (page) => list(page).getByRole('rowheader').allTextContents();
const details = (title, monster, stars) => exampleDetails.replace('Training: Three Sets', title).replace('MONSTRE:\n1f', `MONSTRE:\n${monster}`).replace('ETOILES:\n6', `ETOILES:\n${stars}`);

const template = pattern(7000, 71);
const quests = {
  'hunt.pat': native('-3', template, exampleSets, details('Hunt', '1f', 6)).quest,
  'arena.pat': native('-3', template, exampleSets, details('Arena', '20', 3)).quest,
  'fu.pat': native('-U', template, exampleSets, details('Far', '2a', 8)).quest,
};
const PNG = Buffer.concat([Buffer.from([0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a]), pattern(5000, 72)]);

test('several files listed with their details or why not; sorted; one opened, one the template, two compared; the names kept', async ({ page }) => {
  await openEditor(page, place.folder);
  await choose(page, 'Names file', 'n.csv', Buffer.from('kind,number,name\nmonster,0x1f,Big Bird\n'));
  await page.getByLabel('Quest files', { exact: true }).setInputFiles([
    ...Object.entries(quests).map(([name, bytes]) => file(name, bytes)), file('empty.pat', Buffer.alloc(0)), file('shot.png', PNG)]);
  await expect(page.getByRole('status')).toHaveText('Listed 5 files: 3 quests, 2 files that are no quest of either game.');
  await expect(rowOf(page, 'hunt.pat')).toHaveText(`hunt.patMHP3rdHunt1f (Big Bird)6${(7000).toLocaleString('en')} bytesOpenUse as template Compare`);
  await expect(rowOf(page, 'fu.pat')).toContainText('fu.patMHFUFar2a8');
  await expect(rowOf(page, 'empty.pat')).toContainText('No quest: 0 bytes: shorter than a quest of either game (MHP3rd 2,125 bytes, MHFU 3,101 bytes).');
  await expect(rowOf(page, 'shot.png')).toContainText(/No quest: does not look like a quest of either game: read as MHP3rd, .+; read as MHFU, .+\./);
  await expect(rowOf(page, 'shot.png').getByRole('button')).toHaveCount(0);
  expect(await names(page)).toEqual(['arena.pat', 'empty.pat', 'fu.pat', 'hunt.pat', 'shot.png']);
  // Sorted by a column, and again the other way.
  await list(page).getByRole('button', { name: 'Stars' }).click();
  expect(await names(page)).toEqual(['empty.pat', 'shot.png', 'arena.pat', 'hunt.pat', 'fu.pat']);
  await expect(list(page).getByRole('columnheader', { name: 'Stars' })).toHaveAttribute('aria-sort', 'ascending');
  await list(page).getByRole('button', { name: 'Stars' }).click();
  expect(await names(page)).toEqual(['fu.pat', 'hunt.pat', 'arena.pat', 'shot.png', 'empty.pat']);
  await list(page).getByRole('button', { name: 'Title' }).click();
  expect((await names(page)).slice(2)).toEqual(['arena.pat', 'fu.pat', 'hunt.pat']);
  // One opened: the forms hold it, and it builds itself again.
  await rowOf(page, 'arena.pat').getByRole('button', { name: 'Open' }).click();
  await expect(page.getByLabel('Title', { exact: true })).toHaveValue('Arena');
  const sets = await save(page, 'Save set file');
  const saved = await save(page, 'Save details file');
  const built = await build(page);
  expect(built.bytes.equals(quests['arena.pat'])).toBe(true);
  expect(native('-3', quests['arena.pat'], sets.bytes, saved.bytes).quest.equals(built.bytes)).toBe(true);
  // Two compared: the first in the list opened, the second compared with it.
  await expect(list(page).getByRole('button', { name: 'Compare the two chosen' })).toBeDisabled();
  await rowOf(page, 'hunt.pat').getByRole('checkbox', { name: 'Compare' }).check();
  await rowOf(page, 'arena.pat').getByRole('checkbox', { name: 'Compare' }).check();
  await list(page).getByRole('button', { name: 'Compare the two chosen' }).click();
  await expect(page.getByLabel('Title', { exact: true })).toHaveValue('Arena');
  const diffs = page.getByRole('region', { name: 'Differences' });
  await expect(diffs.getByRole('row').filter({ hasText: 'Stars' })).toHaveText('Stars36Use this value');
  await expect(diffs.getByRole('columnheader', { name: 'hunt.pat' })).toBeVisible();
  // One taken as the template: a quest of the other game is offered its game.
  await rowOf(page, 'fu.pat').getByRole('button', { name: 'Use as template' }).click();
  await expect(page.locator('#template-info')).toContainText('fu.pat, 7,000 bytes.');
  await page.getByRole('button', { name: 'Use MHFU' }).first().click();
  await expect(page.getByLabel('Game', { exact: true })).toHaveValue('1');
  // Over a reload: the names only, and the page says to choose them again.
  await reload(page);
  await expect(list(page)).toContainText('Listed on your last visit (the page keeps only the names: choose the files again to open them):');
  await expect(list(page).getByRole('listitem')).toHaveText(['hunt.pat', 'arena.pat', 'fu.pat', 'empty.pat', 'shot.png']);
  await expect(list(page).getByRole('button')).toHaveCount(0);
});

test('a folder chosen is listed whole, its quests among other files', async ({ page }) => {
  const folder = mkdtempSync(join(tmpdir(), 'zelvik-card-'));
  try {
    for (const [name, bytes] of Object.entries(quests)) writeFileSync(join(folder, name), bytes);
    writeFileSync(join(folder, 'notes.txt'), 'my quests\n');
    await openEditor(page, place.folder);
    await page.getByLabel('Folder of quest files', { exact: true }).setInputFiles(folder);
    await expect(page.getByRole('status')).toHaveText('Listed 4 files: 3 quests, 1 file that is no quest of either game.');
    expect(await names(page)).toEqual(['arena.pat', 'fu.pat', 'hunt.pat', 'notes.txt']);
    await rowOf(page, 'fu.pat').getByRole('button', { name: 'Open' }).click();
    await expect(page.getByLabel('Game', { exact: true })).toHaveValue('1');
    await expect(page.getByLabel('Title', { exact: true })).toHaveValue('Far');
    expect((await build(page)).bytes.equals(quests['fu.pat'])).toBe(true);
  } finally {
    rmSync(folder, { recursive: true, force: true });
  }
});

test('the list and the Differences at 360 and 1280 px, light and dark: nothing scrolls sideways, axe finds nothing', async ({ page }) => {
  test.setTimeout(120000);
  await openEditor(page, place.folder);
  await page.getByLabel('Quest files', { exact: true }).setInputFiles([
    ...Object.entries(quests).map(([name, bytes]) => file(name, bytes)), file('shot.png', PNG)]);
  await rowOf(page, 'hunt.pat').getByRole('checkbox', { name: 'Compare' }).check();
  await rowOf(page, 'arena.pat').getByRole('checkbox', { name: 'Compare' }).check();
  await list(page).getByRole('button', { name: 'Compare the two chosen' }).click();
  await expect(page.getByRole('region', { name: 'Differences' }).getByRole('row').first()).toBeVisible();
  for (const scheme of ['light', 'dark']) {
    await page.emulateMedia({ colorScheme: scheme });
    for (const width of [360, 1280]) {
      await page.setViewportSize({ width, height: 900 });
      expect(await page.evaluate(() => document.documentElement.scrollWidth), `${scheme} ${width}`).toBeLessThanOrEqual(width);
      const results = await new AxeBuilder({ page }).include('#questfiles-card').include('#differences').analyze();
      expect(results.violations.map((v) => `${v.id}: ${v.nodes.map((n) => n.target).join(', ')}`), `${scheme} ${width}`).toEqual([]);
      await page.locator('#questfiles-card').screenshot({ path: join(shots, `editor-quest-list-${scheme}-${width}.png`) });
      await page.locator('#differences').screenshot({ path: join(shots, `editor-differences-${scheme}-${width}.png`) });
    }
  }
});
