// One truth for the player: what the texts cannot give of an opened quest
// is said where it is, at Save and in the build bar, and one button puts
// the forms to what the texts give. With the other small promises: a Game
// switch says what opening says, Compare checks the game, a template's
// warning counts, typed numbers, a drop outside the zones.
import { test, expect } from '@playwright/test';
import { readFileSync } from 'node:fs';
import { join } from 'node:path';
import { build, choose, dump, editorFolder, examples, native, openEditor, pattern, save, shots, transcript } from './helpers.js';

const place = editorFolder(test);
const exampleSets = readFileSync(join(examples, 'sets.txt'));
const exampleDetails = readFileSync(join(examples, 'quest.txt'));
const status = (page) => page.getByRole('status');
const bar = (page) => page.getByRole('region', { name: 'Build bar' });
const game = (page) => page.getByLabel('Game', { exact: true });

// A quest of MHP3rd whose Client holds 18 bytes, where a details file
// keeps 16.
function longClient(size = 2500) {
  const quest = native('-3', pattern(size, 4), exampleSets, exampleDetails).quest;
  quest.set(Buffer.from('ABCDEFGHIJKLMNOPQR'), 600);
  return quest;
}

test('an opened 18-byte Client: its note, the bar and Save say the texts give 16; the forms put to the texts build what zelvik builds', async ({ page }) => {
  await openEditor(page, place.folder);
  await game(page).selectOption('MHP3rd');
  const quest = longClient();
  await choose(page, 'Quest file', 'q.pat', quest);
  await expect(status(page)).toContainText('Opened q.pat');
  await expect(status(page)).toContainText('1 field the saved texts build otherwise than Build');
  const client = page.getByLabel('Client', { exact: true });
  await expect(client).toHaveAccessibleDescription('Build writes "ABCDEFGHIJKLMNOPQR" (18 bytes), as the quest has it; the saved details file gives "ABCDEFGHIJKLMNOP" (16 bytes).');
  await expect(bar(page)).toContainText(/\b\d+ warnings?\b/);
  await expect(bar(page)).not.toContainText('no warnings');
  // Build keeps the quest's own bytes; zelvik on the saved texts does not.
  expect((await build(page)).bytes.equals(quest)).toBe(true);
  await expect(page.locator('#note-box')).toHaveClass(/\bwarn\b/);
  const sets = await save(page, 'Save set file');
  const details = await save(page, 'Save details file');
  await expect(status(page)).toContainText('Saved quest.txt. zelvik builds one value from it otherwise than Build');
  await expect(status(page)).toContainText('Client: Build writes "ABCDEFGHIJKLMNOPQR" (18 bytes), quest.txt gives "ABCDEFGHIJKLMNOP" (16 bytes)');
  const fromTexts = native('-3', quest, sets.bytes, details.bytes).quest;
  expect(fromTexts.equals(quest)).toBe(false);
  await page.getByRole('button', { name: 'Put the forms to what the texts give', exact: true }).click();
  await expect(client).toHaveValue('ABCDEFGHIJKLMNOP');
  await expect(bar(page)).toContainText('no warnings');
  expect((await build(page)).bytes.equals(fromTexts)).toBe(true);
  const again = native('-3', quest, (await save(page, 'Save set file')).bytes, (await save(page, 'Save details file')).bytes).quest;
  expect(again.equals(fromTexts)).toBe(true);
  // An undo step.
  await page.getByRole('button', { name: 'Undo', exact: true }).click();
  await expect(client).toHaveValue('ABCDEFGHIJKLMNOPQR');
  expect((await build(page)).bytes.equals(quest)).toBe(true);
});

test('a Game switch gives the Messages that opening under that game gives', async ({ page }) => {
  await openEditor(page, place.folder);
  const quest = longClient(5000);
  await game(page).selectOption('MHP3rd');
  await choose(page, 'Quest file', 'q.pat', quest);
  await expect(status(page)).toContainText('Opened q.pat');
  await game(page).selectOption('MHFU');
  await expect(status(page)).toContainText('Read q.pat again as a quest of MHFU');
  const switched = await transcript(page).textContent();
  await page.getByRole('button', { name: 'Clear all work' }).click();
  await game(page).selectOption('MHFU');
  await choose(page, 'Quest file', 'q.pat', quest);
  await page.getByRole('button', { name: 'Open as MHFU anyway', exact: true }).click();
  await expect(status(page)).toContainText('Opened q.pat as a quest of MHFU');
  expect(switched.split('\n').length).toBeGreaterThan(2);
  await expect(transcript(page)).toHaveText(switched);
});

test('Compare with a quest of the other game says so and offers both, as opening does', async ({ page }) => {
  await openEditor(page, place.folder);
  await game(page).selectOption('MHP3rd');
  const fu = native('-U', pattern(5000, 71), exampleSets, exampleDetails).quest;
  await choose(page, 'Quest file', 'p3.pat', native('-3', pattern(5000, 72), exampleSets, exampleDetails).quest);
  await choose(page, 'Compare with', 'fu.pat', fu);
  await expect(status(page)).toContainText('fu.pat looks like a quest of MHFU, not of MHP3rd');
  await expect(page.getByRole('region', { name: 'Differences' }).getByRole('row')).toHaveCount(0);
  await expect(page.getByRole('button', { name: 'Compare as MHP3rd anyway', exact: true })).toBeVisible();
  await page.getByRole('button', { name: 'Compare as MHFU', exact: true }).click();
  await expect(status(page)).toContainText(/^Compared with fu\.pat as a quest of MHFU: \d+ differences\.$/);
});

test('a short template is counted in the build bar and said after Build', async ({ page }) => {
  await openEditor(page, place.folder);
  await game(page).selectOption('MHP3rd');
  await choose(page, 'Template', 'short.bin', pattern(1000, 73));
  await expect(bar(page)).toContainText('short.bin, 1 warning.');
  await build(page);
  await expect(page.locator('#note-box')).toHaveClass(/\bwarn\b/);
  await expect(status(page)).toContainText('with 1 warning: see Messages. short.bin has 1,000 bytes, fewer than the 2,125 bytes of a quest of MHP3rd');
});

test('a number typed with a sign is that number; a text that is no number says so, with no names loaded', async ({ page }) => {
  await openEditor(page, place.folder);
  await choose(page, 'Template', 't.pat', native('-3', pattern(3000, 74), exampleSets, exampleDetails).quest);
  await page.getByLabel('Set 1 is used').check();
  const weapon = page.getByRole('group', { name: 'Set 1', exact: true }).getByLabel('Weapon 2', { exact: true });
  await weapon.fill('+5');
  await weapon.blur();
  await expect(weapon).toHaveValue('+5');
  await expect(page.getByLabel('Sets as text')).toHaveValue(/ARME:\n0 5 0 0 0 0\n/);
  await weapon.fill('abc');
  await weapon.blur();
  await expect(weapon).toHaveAccessibleDescription('"abc" is not a number: stored as 0.');
  await expect(weapon).toHaveValue('abc');
});

test('a file dropped outside the zones is refused with a note, and the page stays', async ({ page }) => {
  await openEditor(page, place.folder);
  const url = page.url();
  const prevented = await page.evaluate(() => {
    const data = new DataTransfer();
    data.items.add(new File(['x'], 'x.txt', { type: 'text/plain' }));
    const over = new DragEvent('dragover', { bubbles: true, cancelable: true, dataTransfer: data });
    const drop = new DragEvent('drop', { bubbles: true, cancelable: true, dataTransfer: data });
    const target = document.querySelector('h1');
    target.dispatchEvent(over);
    target.dispatchEvent(drop);
    return [over.defaultPrevented, drop.defaultPrevented];
  });
  expect(prevented).toEqual([true, true]);
  await expect(status(page)).toContainText('A file dropped here is not taken');
  expect(page.url()).toBe(url);
});

test('at 360 px the build bar and its note take little of the screen; the Differences break a field\'s name between words only', async ({ page }) => {
  await openEditor(page, place.folder);
  await page.setViewportSize({ width: 360, height: 740 });
  const template = pattern(5000, 75);
  const a = native('-3', template, exampleSets, exampleDetails).quest;
  const b = native('-3', template, exampleSets, Buffer.from(exampleDetails.toString().replace('MONSTRE:\n1f', 'MONSTRE:\n20'))).quest;
  await choose(page, 'Quest file', 'a.pat', a);
  await build(page);
  await page.screenshot({ path: join(shots, 'editor-bar-360.png') });
  const box = await bar(page).boundingBox();
  expect(box.height).toBeLessThanOrEqual(110);
  await choose(page, 'Compare with', 'b.pat', b);
  const field = page.getByRole('region', { name: 'Differences' }).getByRole('button', { name: 'Monster (hexadecimal)' });
  const lines = await field.evaluate((e) => {
    const r = document.createRange();
    r.selectNodeContents(e);
    return [...new Set([...r.getClientRects()].map((x) => Math.round(x.top)))].length;
  });
  const words = await field.evaluate((e) => e.textContent.split(' ').length);
  expect(lines).toBeLessThanOrEqual(words);
  const text = await field.evaluate((e) => {
    // Each line's text: no line ends inside a word.
    const t = e.firstChild;
    const tops = [];
    for (let i = 0; i < t.length; i++) {
      const r = document.createRange();
      r.setStart(t, i);
      r.setEnd(t, i + 1);
      tops.push(Math.round(r.getBoundingClientRect().top));
    }
    return tops.map((top, i) => (i > 0 && top !== tops[i - 1] ? '|' : '') + t.data[i]).join('');
  });
  expect(text).not.toMatch(/[a-z]\|[a-z]/);
});

test('the print sheet shows what a value is stored as where it is not what was typed', async ({ page }) => {
  await openEditor(page, place.folder);
  const stars = page.getByLabel('Stars', { exact: true });
  await stars.fill('300');
  await expect(stars).toHaveAccessibleDescription(/Stored as 44/);
  await page.getByLabel('Title', { exact: true }).fill('Printed');
  await page.emulateMedia({ media: 'print' });
  await expect(page.locator('#detail-etoiles-note')).toBeVisible();
  await expect(page.locator('#detail-etoiles-note')).toContainText('Stored as 44');
  // A note that says only what was typed stays off the sheet.
  await expect(page.locator('#detail-title-note')).toBeHidden();
});

// A set file whose every set has 20 pairs 9,9.
function fullItems(text) {
  const lines = text.split('\n');
  const out = [];
  for (let i = 0; i < lines.length; i++) {
    out.push(lines[i]);
    if (lines[i] !== 'OBJETS:') continue;
    i += 1 + Number(lines[i + 1]);
    out.push('20', ...Array(20).fill('9,9'));
  }
  return Buffer.from(out.join('\n'));
}

test('an opened quest\'s texts are zelvik-dump\'s, and build the quest again over another template as Build does', async ({ page }) => {
  await openEditor(page, place.folder);
  await game(page).selectOption('MHP3rd');
  // Set 1 gives three items over a template of zeros: the quest has zero
  // pairs past them.
  const quest = native('-3', Buffer.alloc(5000), exampleSets, exampleDetails).quest;
  await choose(page, 'Quest file', 'q.pat', quest);
  await expect(status(page)).toContainText('Opened q.pat');
  const sets = await save(page, 'Save set file');
  const details = await save(page, 'Save details file');
  const dumped = dump('-3', quest);
  expect(sets.bytes.toString('utf8')).toBe(dumped.sets);
  expect(details.bytes.toString('utf8')).toBe(dumped.details);
  // Over a template of the player's own whose items are not zero there.
  const other = native('-3', pattern(5000, 77), fullItems(exampleSets.toString()), exampleDetails).quest;
  await choose(page, 'Template', 'other.pat', other);
  const built = await build(page);
  const fromTexts = native('-3', other, sets.bytes, details.bytes).quest;
  expect(built.bytes.equals(fromTexts)).toBe(true);
  expect(dump('-3', built.bytes)).toEqual(dumped);
});
