// The editor shows what the quest will hold and loses nothing of the
// player's work: one game per quest, the template's values where the
// quest keeps them, the page's own warnings marked expected, undo, work
// kept over a reload, the keyboard and the build bar. Driven through the
// accessible names, every quest compared with the native programs.
import { test, expect } from '@playwright/test';
import AxeBuilder from '@axe-core/playwright';
import { readFileSync, writeFileSync } from 'node:fs';
import { join } from 'node:path';
import { build, choose, dump, editorFolder, examples, expectMessages, native, openEditor, pattern, reload, save, shots, transcript } from './helpers.js';

const place = editorFolder(test);
const open = (page) => openEditor(page, place.folder);
const exampleSets = readFileSync(join(examples, 'sets.txt'));
const exampleDetails = readFileSync(join(examples, 'quest.txt'));
const status = (page) => page.getByRole('status');
const game = (page) => page.getByLabel('Game', { exact: true });
const slot = (page, n) => page.getByRole('group', { name: `Set ${n}`, exact: true });

// A set file's blocks as zelvik-dump writes them: per slot, its lines by
// keyword, and its item pairs.
function blocks(setText) {
  return setText.split(/^BEGIN SET:.*\n/m).slice(1).map((block) => {
    const lines = block.split('\n');
    const after = (keyword) => lines[lines.indexOf(keyword) + 1];
    const at = lines.indexOf('OBJETS:');
    const count = Number(lines[at + 1]);
    return { chest: after('TORSE:'), items: lines.slice(at + 2, at + 2 + count) };
  });
}

test('a quest of the other game says so, offers it, and opened under it builds into its own bytes', async ({ page }) => {
  await open(page);
  const made = native('-U', pattern(5000, 21), exampleSets, Buffer.from('TITLE:\nFU quest\n')).quest;
  await game(page).selectOption('MHP3rd');
  await choose(page, 'Quest file', 'fu.pat', made);
  await expect(status(page)).toContainText('fu.pat looks like a quest of MHFU, not of MHP3rd');
  await expect(page.getByLabel('Title', { exact: true })).not.toHaveValue('FU quest');
  await page.getByRole('button', { name: 'Open as MHFU', exact: true }).click();
  await expect(game(page)).toHaveValue('1');
  await expect(page.getByLabel('Title', { exact: true })).toHaveValue('FU quest');
  await expect(status(page)).toContainText('Opened fu.pat as a quest of MHFU');
  expect((await build(page)).bytes.equals(made)).toBe(true);
});

test('changing the Game with a quest open reads it again, so a build writes no value at the other game\'s places; Undo takes it back', async ({ page }) => {
  await open(page);
  const made = native('-3', pattern(5000, 22), exampleSets, Buffer.from('TITLE:\nP3 quest\n')).quest;
  await game(page).selectOption('MHP3rd');
  await choose(page, 'Quest file', 'p3.pat', made);
  await expect(page.getByLabel('Title', { exact: true })).toHaveValue('P3 quest');
  await game(page).selectOption('MHFU');
  await expect(status(page)).toContainText('Read p3.pat again as a quest of MHFU');
  await expect(status(page)).toContainText('p3.pat (5,000 bytes) does not look like a quest of MHFU');
  // What is built holds, at MHFU's places, the values read there.
  const got = await build(page);
  expect(dump('-U', got.bytes)).toEqual(dump('-U', made));
  expect(got.bytes.length).toBe(made.length);
  await page.getByRole('button', { name: 'Undo', exact: true }).click();
  await expect(game(page)).toHaveValue('0');
  await expect(page.getByLabel('Title', { exact: true })).toHaveValue('P3 quest');
  expect((await build(page)).bytes.equals(made)).toBe(true);
  // A quest too short for the other game keeps its game.
  const short = native('-3', pattern(2500, 23), exampleSets, exampleDetails).quest;
  await choose(page, 'Quest file', 'short.pat', short);
  await expect(status(page)).toContainText('Opened short.pat');
  await game(page).selectOption('MHFU');
  await expect(status(page)).toContainText('short.pat cannot be read as a quest of MHFU: the Game stays MHP3rd');
  await expect(game(page)).toHaveValue('0');
});

test('a template too short, or not like a quest of the game, is named with its size and the size expected; the build stays zelvik\'s', async ({ page }) => {
  await open(page);
  const png = Buffer.concat([Buffer.from([0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a]), pattern(300, 24)]);
  const cases = [
    ['empty.bin', Buffer.alloc(0), 'empty.bin has 0 bytes, fewer than the 2,125 bytes of a quest of MHP3rd'],
    ['picture.png', png, 'picture.png has 308 bytes, fewer than the 2,125 bytes of a quest of MHP3rd'],
    ['noise.bin', pattern(4000, 25), 'noise.bin (4,000 bytes) does not look like a quest of MHP3rd (at least 2,125 bytes)'],
  ];
  for (const [name, bytes, warning] of cases) {
    await choose(page, 'Template', name, bytes);
    await expect(page.locator('#template-info')).toContainText(warning);
    await expect(status(page)).toContainText(warning);
    const got = await build(page);
    const want = native('-3', bytes, await (await save(page, 'Save set file')).bytes, (await save(page, 'Save details file')).bytes);
    expect(got.bytes.equals(want.quest), name).toBe(true);
    await expectMessages(page, want.out, name);
  }
  // A quest of the other game, taken as the template: the page offers it.
  const fu = native('-U', pattern(5000, 26), exampleSets, exampleDetails).quest;
  await choose(page, 'Template', 'fu.bin', fu);
  await expect(page.locator('#template-info')).toContainText('It looks like a quest of MHFU.');
  await page.locator('#template-offers').getByRole('button', { name: 'Use MHFU', exact: true }).click();
  await expect(game(page)).toHaveValue('1');
  await expect(page.locator('#template-info')).not.toContainText('does not look like');
});

test('the forms show the template\'s pairs past the last written and its values in an unused slot; zeroing them reaches the quest', async ({ page }) => {
  await open(page);
  const template = pattern(5000, 27);
  await choose(page, 'Template', 'template.bin', template);
  await choose(page, 'Set file', 'sets.txt', exampleSets);
  const want = dump('-3', native('-3', template, exampleSets, exampleDetails).quest);
  const sets = blocks(want.sets);
  const one = slot(page, 1);
  await expect(one.getByRole('heading', { name: 'Items (3 of 20)' })).toBeVisible();
  await expect(one.getByText('Items 4 to 20 are not written by the set, so the quest keeps the template\'s pairs there')).toBeVisible();
  const kept = one.getByRole('list', { name: /^Items 4 to 20/ }).getByRole('listitem');
  await expect(kept).toHaveCount(17);
  for (const i of [0, 16]) {
    const [id, qty] = sets[0].items[3 + i].split(',');
    await expect(kept.nth(i)).toHaveText(`${4 + i}${id} × ${qty}template`);
  }
  // An unused slot shows what the quest keeps there.
  const four = slot(page, 4);
  await expect(four.getByText('Set 4 is not used: the quest keeps the template\'s values here.')).toBeVisible();
  await expect(four.getByRole('definition').first()).toHaveText(sets[3].chest);

  await one.getByRole('button', { name: 'Zero the template\'s items in Set 1' }).click();
  await expect(one.getByRole('heading', { name: 'Items (20 of 20)' })).toBeVisible();
  await four.getByRole('button', { name: 'Write zeros in Set 4' }).click();
  await expect(page.getByLabel('Set 4 is used')).toBeChecked();
  const built = blocks(dump('-3', (await build(page)).bytes).sets);
  expect(built[0].items.slice(0, 3)).toEqual(sets[0].items.slice(0, 3));
  expect(built[0].items.slice(3)).toEqual(Array(17).fill('0,0'));
  expect(built[3].chest).toBe('0 0 0 0 0');
  expect(built[3].items).toEqual(Array(20).fill('0,0'));
  // Unchanged where nothing was asked.
  expect(built[4]).toEqual(sets[4]);
});

test('removing an item of an opened quest makes the quest no longer hold it; the rest move up', async ({ page }) => {
  await open(page);
  const made = native('-3', pattern(5000, 28), exampleSets, exampleDetails).quest;
  const before = blocks(dump('-3', made).sets)[0].items;
  await choose(page, 'Quest file', 'q.pat', made);
  const one = slot(page, 1);
  await expect(one.getByRole('heading', { name: 'Items (20 of 20)' })).toBeVisible();
  await one.getByRole('button', { name: 'Remove item 20', exact: true }).click();
  let after = blocks(dump('-3', (await build(page)).bytes).sets)[0].items;
  expect(after).toEqual([...before.slice(0, 19), '0,0']);
  await one.getByRole('button', { name: 'Remove item 1', exact: true }).click();
  after = blocks(dump('-3', (await build(page)).bytes).sets)[0].items;
  expect(after).toEqual([...before.slice(1, 19), '0,0', '0,0']);
  await expect(one.getByRole('heading', { name: 'Items (20 of 20)' })).toBeVisible();
});

test('an opened quest folds the empty pairs at a set\'s end into one line that unfolds; what is built and saved keeps them all', async ({ page }) => {
  await open(page);
  const zeros = Array(17).fill('0,0\n').join('');
  const sets = exampleSets.toString().replace('OBJETS:\n3\n1,10\n2,5\n34,2\n', `OBJETS:\n20\n1,10\n2,5\n34,2\n${zeros}`);
  const made = native('-3', pattern(5000, 29), sets, exampleDetails).quest;
  await choose(page, 'Quest file', 'q.pat', made);
  const one = slot(page, 1);
  await expect(one.getByRole('heading', { name: 'Items (20 of 20)' })).toBeVisible();
  await expect(one.getByLabel('Item 3', { exact: true })).toHaveValue('34');
  await expect(one.getByLabel('Item 4', { exact: true })).toHaveCount(0);
  const unfold = one.getByRole('button', { name: '17 empty pairs kept', exact: true });
  await expect(unfold).toHaveAttribute('aria-expanded', 'false');
  await expect(unfold).toHaveAccessibleDescription('Items 4 to 20 are 0 × 0: the quest writes them over the template\'s items.');
  // Folded, the quest and the set file are the same as unfolded.
  expect(Buffer.compare((await build(page)).bytes, made)).toBe(0);
  const saved = (await save(page, 'Save set file')).bytes.toString();
  expect(blocks(saved)[0].items).toEqual(['1,10', '2,5', '34,2', ...Array(17).fill('0,0')]);
  await unfold.click();
  await expect(one.getByLabel('Item 4', { exact: true })).toBeFocused();
  await expect(one.getByLabel('Quantity 20', { exact: true })).toHaveValue('0');
  const fold = one.getByRole('button', { name: 'Fold the 17 empty pairs', exact: true });
  await expect(fold).toHaveAttribute('aria-expanded', 'true');
  await fold.click();
  await expect(one.getByLabel('Item 4', { exact: true })).toHaveCount(0);
  await expect(one.getByRole('button', { name: '17 empty pairs kept', exact: true })).toBeFocused();
  // Add shows the next empty pair and takes no step; typed, it is used.
  await one.getByRole('button', { name: 'Add an item', exact: true }).click();
  await expect(one.getByLabel('Item 4', { exact: true })).toBeFocused();
  await expect(one.getByRole('button', { name: '16 empty pairs kept', exact: true })).toBeVisible();
  await page.keyboard.type('77');
  await expect(one.getByLabel('Item 4', { exact: true })).toHaveValue('77');
  await expect(one.getByRole('heading', { name: 'Items (20 of 20)' })).toBeVisible();
  const text = blocks((await save(page, 'Save set file')).bytes.toString())[0].items;
  expect(text).toEqual(['1,10', '2,5', '34,2', '77,0', ...Array(16).fill('0,0')]);
});

test('the page\'s own set text with only Set 2 used: the warning is said to be expected, and the saved set file builds the same natively', async ({ page }) => {
  await open(page);
  // A template that is a quest of the game: the page has no warning of it.
  const template = native('-3', pattern(4000, 29), exampleSets, exampleDetails).quest;
  await choose(page, 'Template', 't.bin', template);
  await page.getByLabel('Set 1 is used').check();
  await expect(page.getByLabel('Sets as text')).toHaveValue(/^1\n/);
  await build(page);
  await expect(transcript(page)).not.toContainText('warning');
  await expect(page.locator('#note-box')).toHaveClass(/\bok\b/);
  await expect(page.locator('#expected')).toHaveText('');
  await page.getByLabel('Set 1 is used').uncheck();
  await page.getByLabel('Set 2 is used').check();
  await build(page);
  await expect(transcript(page)).toContainText('sets.txt:2: warning: set 1 does not begin with a "BEGIN SET:" line');
  await expect(page.locator('#expected')).toContainText('Expected: Set 1 is not used but a later set is');
  await expect(status(page)).toContainText('with 1 expected warning');
  await expect(page.locator('#note-box')).toHaveClass(/\bok\b/);
  await expect(page.locator('#sets-warnings')).toContainText('(expected)');
  await expect(page.getByRole('region', { name: 'Build bar' })).toContainText('1 warning (1 expected)');
  const sets = await save(page, 'Save set file');
  const details = await save(page, 'Save details file');
  await expectMessages(page, native('-3', template, sets.bytes, details.bytes).out);
  // The player's own warnings are not expected: the outcome says so.
  await choose(page, 'Set file', 'mine.txt', Buffer.from('1\nBEGIN SET:\nTORSE:\n1 x\n'));
  await build(page);
  await expect(page.locator('#note-box')).toHaveClass(/\bwarn\b/);
  await expect(status(page)).toContainText(/with \d+ warnings?: see Messages/);
  await expect(page.locator('#expected')).toHaveText('');
});

test('Clear all work and a file that replaces the forms can be undone', async ({ page }) => {
  await open(page);
  await page.getByLabel('Title', { exact: true }).fill('Mine');
  await page.getByLabel('Set 2 is used').check();
  await slot(page, 2).getByLabel('Chest 1', { exact: true }).fill('5');
  await expect(page.getByLabel('Sets as text')).toHaveValue(/TORSE:\n5 0 0 0 0\n/);
  await page.getByRole('button', { name: 'Clear all work' }).click();
  await expect(page.getByLabel('Title', { exact: true })).toHaveValue('');
  await expect(page.getByLabel('Set 2 is used')).not.toBeChecked();
  await expect(page.getByRole('button', { name: 'Undo', exact: true })).toHaveAccessibleDescription('Takes back Clear all work.');
  await page.getByRole('button', { name: 'Undo', exact: true }).click();
  await expect(page.getByLabel('Title', { exact: true })).toHaveValue('Mine');
  await expect(slot(page, 2).getByLabel('Chest 1', { exact: true })).toHaveValue('5');
  await choose(page, 'Set file', 'sets.txt', exampleSets);
  await expect(slot(page, 2).getByLabel('Chest 1', { exact: true })).toHaveValue('20');
  await page.getByRole('button', { name: 'Undo', exact: true }).click();
  await expect(slot(page, 2).getByLabel('Chest 1', { exact: true })).toHaveValue('5');
  await expect(page.getByLabel('Set 1 is used')).not.toBeChecked();
  // Then each change typed or ticked before, the newest first.
  const undo = page.getByRole('button', { name: 'Undo', exact: true });
  await expect(undo).toHaveAccessibleDescription('Takes back Chest 1 in Set 2 typed as "5".');
  await undo.click();
  await expect(slot(page, 2).getByLabel('Chest 1', { exact: true })).toHaveValue('0');
  await expect(undo).toHaveAccessibleDescription('Takes back Set 2 used.');
  await undo.click();
  await expect(page.getByLabel('Set 2 is used')).not.toBeChecked();
  await expect(page.getByLabel('Title', { exact: true })).toHaveValue('Mine');
  await undo.click();
  await expect(page.getByLabel('Title', { exact: true })).toHaveValue('');
  await expect(undo).toBeDisabled();
});

test('work typed just before a reload is kept, and the template too: a reload builds at once', async ({ page }) => {
  await open(page);
  const template = pattern(3000, 30);
  await choose(page, 'Template', 'kept.bin', template);
  const typed = '1\nBEGIN SET:\nTORSE:\n9 8 7 6 5\n';
  await page.getByLabel('Sets as text').fill(typed);
  await reload(page);
  await expect(page.getByLabel('Sets as text')).toHaveValue(typed);
  await expect(slot(page, 1).getByLabel('Chest 1', { exact: true })).toHaveValue('9');
  await page.getByLabel('Title', { exact: true }).fill('Late');
  await reload(page);
  await expect(page.getByLabel('Title', { exact: true })).toHaveValue('Late');
  await expect(page.locator('#template-info')).toContainText('kept.bin, 3,000 bytes');
  const got = await build(page);
  const want = native('-3', template, (await save(page, 'Save set file')).bytes, (await save(page, 'Save details file')).bytes);
  expect(got.bytes.equals(want.quest)).toBe(true);
  await expectMessages(page, want.out);
});

test('a set file too large to keep says so, and after a reload is not named as if it were there', async ({ page }) => {
  await open(page);
  await choose(page, 'Template', 't.bin', pattern(3000, 31));
  await choose(page, 'Set file', 'big.txt', Buffer.from('0\n' + 'x\n'.repeat(700000)));
  await expect(page.locator('#setfile-info')).toContainText('1,400,002 bytes: too large to keep for your next visit.');
  await reload(page);
  await expect(page.locator('#setfile-info')).toContainText('big.txt was too large to keep from your last visit: choose it again.');
  await expect(page.locator('#setfile-name')).toHaveText('sets.txt');
  await build(page);
  await expect(transcript(page)).not.toContainText('big.txt');
});

test('the form a file replaces takes no edit while the file is read, and takes them again after', async ({ page }) => {
  await open(page);
  const big = Buffer.alloc(40 << 20, 'a');
  for (let i = 80; i < big.length; i += 81) big[i] = 10;
  writeFileSync(join(place.folder, 'big-details.txt'), big);
  await page.getByLabel('Details file', { exact: true }).setInputFiles(join(place.folder, 'big-details.txt'));
  await expect(page.locator('#details')).toHaveAttribute('aria-busy', 'true');
  expect(await page.locator('#details').evaluate((e) => e.inert)).toBe(true);
  await expect(status(page)).toContainText('Details file: big-details.txt', { timeout: 60000 });
  expect(await page.locator('#details').evaluate((e) => e.inert)).toBe(false);
  await page.getByLabel('Stars', { exact: true }).fill('4');
  await expect(page.getByLabel('Details as text')).toHaveValue(/ETOILES:\n4\n/);
});

test('the keyboard: Ctrl+Delete or Alt+Delete removes an item from its fields, the focus then on the next item, or on Add; the build bar stays in view and Ctrl+Enter builds', async ({ page }) => {
  await open(page);
  await page.setViewportSize({ width: 1280, height: 800 });
  // No template yet: what the quest keeps past the items is not known.
  await choose(page, 'Set file', 'sets.txt', Buffer.from('1\nBEGIN SET:\nTORSE:\n0 0 0 0 0\nGANTS:\n0 0 0 0 0\nTAILLE:\n0 0 0 0 0\nJAMBES:\n0 0 0 0 0\nCASQUE:\n0 0 0 0 0\nARME:\n0 0 0 0 0 0\nOBJETS:\n3\n11,1\n22,2\n33,3\n'));
  const one = slot(page, 1);
  await one.getByLabel('Item 2', { exact: true }).focus();
  await page.keyboard.press('Alt+Delete');
  await expect(one.getByLabel('Item 2', { exact: true })).toBeFocused();
  await expect(one.getByLabel('Item 2', { exact: true })).toHaveValue('33');
  await page.keyboard.press('Control+Delete');
  await expect(one.getByRole('button', { name: 'Add an item', exact: true })).toBeFocused();
  await expect(one.getByLabel('Item 1', { exact: true })).toHaveValue('11');
  await expect(one.getByLabel('Item 2', { exact: true })).toHaveCount(0);
  await choose(page, 'Template', 't.bin', native('-3', pattern(3000, 32), exampleSets, exampleDetails).quest);
  // Far down the page, the bar with Build, the file's name and the warnings.
  await page.getByLabel('Description', { exact: true }).focus();
  const bar = page.getByRole('region', { name: 'Build bar' });
  await expect(page.getByRole('button', { name: 'Build', exact: true })).toBeInViewport();
  await expect(bar).toContainText('quest.pat, from t.bin, no warnings.');
  await page.getByLabel('Save the quest as').fill('mine.pat');
  await expect(bar).toContainText('mine.pat, from t.bin');
  await one.getByLabel('Item 1', { exact: true }).focus();
  await expect(page.getByRole('button', { name: 'Build', exact: true })).toBeInViewport();
  const download = page.waitForEvent('download');
  await page.keyboard.press('Control+Enter');
  expect((await download).suggestedFilename()).toBe('mine.pat');
});

test('notes sit under their fields; a French message gets a line of English; file inputs are named by the page', async ({ page }) => {
  await open(page);
  await page.setViewportSize({ width: 1280, height: 900 });
  await choose(page, 'Template', 'mon modèle.bin', pattern(3000, 33));
  await expect(page.locator('#template-info')).toContainText('mon modèle.bin, 3,000 bytes');
  await page.getByLabel('Set 1 is used').check();
  const weapon = slot(page, 1).getByLabel('Weapon 1', { exact: true });
  await weapon.fill('300');
  await expect(weapon).toHaveAccessibleDescription('300 is stored as 44.');
  const note = slot(page, 1).getByText('300 is stored as 44.');
  const [input, under] = [await weapon.boundingBox(), await note.boundingBox()];
  expect(under.y).toBeGreaterThanOrEqual(input.y + input.height);
  expect(under.width).toBeGreaterThan(100);
  await choose(page, 'Set file', 'seven.txt', Buffer.from('7\n'));
  await page.getByRole('button', { name: 'Build', exact: true }).click();
  await expect(transcript(page)).toContainText('Impossible de mettre plus de 5 sets');
  await expect(page.locator('#english')).toHaveText('In English: The set file\'s first line asks for more than 5 sets; a quest holds at most 5, so nothing is built.');
  await expect(page.locator('#note-box')).toHaveClass(/\berror\b/);
});

test('screenshots at 360 and 1280 px: a fresh page, an opened quest, a build with warnings; none scrolls sideways and axe finds nothing', async ({ page }) => {
  // Six runs of axe, two over the forms of an opened quest (every item
  // pair of its five sets), while other tests run beside it.
  test.setTimeout(180000);
  await open(page);
  const made = native('-3', pattern(5000, 34), exampleSets, exampleDetails).quest;
  const views = [
    ['fresh', async () => {}],
    ['quest', async () => {
      await choose(page, 'Quest file', 'q.pat', made);
      await expect(status(page)).toContainText('Opened q.pat');
    }],
    ['warnings', async () => {
      await choose(page, 'Set file', 'sets.txt', Buffer.from('2\nBEGIN SET:\nTORSE:\n1 2 x\n'));
      await page.getByRole('button', { name: 'Build', exact: true }).click();
      await expect(status(page)).toContainText('warnings');
    }],
  ];
  for (const [name, step] of views) {
    await step();
    for (const width of [360, 1280]) {
      await page.setViewportSize({ width, height: 900 });
      expect(await page.evaluate(() => document.documentElement.scrollWidth), `${name} ${width}`).toBeLessThanOrEqual(width);
      const results = await new AxeBuilder({ page }).analyze();
      expect(results.violations.map((v) => `${v.id}: ${v.nodes.map((n) => n.target).join(', ')}`), `${name} ${width}`).toEqual([]);
      await page.screenshot({ path: join(shots, `editor-${name}-${width}.png`), fullPage: true });
    }
  }
});
