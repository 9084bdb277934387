// Saving where the quest goes, as a player does it: where the browser lets
// the page write a file picked in its save dialog (here a stand-in for the
// dialog, which a test cannot press), Build offers Save as…, writes only
// the file picked, opens the next dialog beside it and asks before
// replacing a file that holds bytes; elsewhere Build downloads as before.
// Every quest written is compared with native zelvik on the saved texts.
import { test, expect } from '@playwright/test';
import { readFileSync } from 'node:fs';
import { join } from 'node:path';
import { build, choose, editorFolder, examples, native, openEditor, pattern, save } from './helpers.js';

const place = editorFolder(test);
const exampleSets = readFileSync(join(examples, 'sets.txt'));
const exampleDetails = readFileSync(join(examples, 'quest.txt'));
const status = (page) => page.getByRole('status');

// The browser's save dialog stood in for: it answers with the next name
// queued (or the suggested one), 'cancel' as a closed dialog; the card's
// folder is a map of names to bytes.
function dialog(card) {
  window.card = new Map(Object.entries(card).map(([k, v]) => [k, new Uint8Array(v)]));
  window.answers = [];
  window.asked = [];
  window.showSaveFilePicker = async (options) => {
    window.asked.push({ suggestedName: options.suggestedName, startIn: options.startIn ? options.startIn.name : null });
    const answer = window.answers.shift() ?? options.suggestedName;
    if (answer === 'cancel') throw new DOMException('closed', 'AbortError');
    return {
      kind: 'file',
      name: answer,
      getFile: async () => new Blob(window.card.has(answer) ? [window.card.get(answer)] : []),
      createWritable: async () => {
        const parts = [];
        return {
          write: async (b) => { parts.push(new Uint8Array(b)); },
          close: async () => { window.card.set(answer, new Uint8Array(await new Blob(parts).arrayBuffer())); },
          abort: async () => {},
        };
      },
    };
  };
}
const card = (page, name) => page.evaluate((n) => (window.card.has(n) ? Array.from(window.card.get(n)) : null), name);

test('Save as… writes the file picked, the next dialog opens beside it, a file holding bytes is replaced only when said', async ({ page }) => {
  await page.addInitScript(dialog, { 'old.pat': [1, 2, 3, 4, 5] });
  await openEditor(page, place.folder);
  // A quest of the game as the template: Build says no warning.
  const template = native('-3', pattern(5000, 81), exampleSets, exampleDetails).quest;
  await choose(page, 'Template', 't.bin', template);
  await choose(page, 'Set file', 'sets.txt', exampleSets);
  await choose(page, 'Details file', 'quest.txt', exampleDetails);
  const sets = await save(page, 'Save set file');
  const details = await save(page, 'Save details file');
  const expected = native('-3', template, sets.bytes, details.bytes).quest;
  const saveAs = page.getByRole('button', { name: 'Save as…' });
  await page.evaluate(() => window.answers.push('training.pat'));
  await saveAs.click();
  await expect(status(page)).toHaveText(`Built and saved training.pat, ${expected.length.toLocaleString('en')} bytes.`);
  expect(Buffer.from(await card(page, 'training.pat')).equals(expected)).toBe(true);
  // A file that holds bytes: asked first; kept, then replaced.
  await page.evaluate(() => window.answers.push('old.pat'));
  await saveAs.click();
  await expect(status(page)).toHaveText('old.pat already holds 5 bytes. Replace it with the quest built?');
  await page.getByRole('button', { name: 'Keep it' }).click();
  await expect(status(page)).toHaveText('Kept old.pat as it was: nothing was written.');
  expect(await card(page, 'old.pat')).toEqual([1, 2, 3, 4, 5]);
  await page.evaluate(() => window.answers.push('old.pat'));
  await saveAs.click();
  await page.getByRole('button', { name: 'Replace old.pat' }).click();
  await expect(status(page)).toHaveText(`Built and saved old.pat, ${expected.length.toLocaleString('en')} bytes.`);
  expect(Buffer.from(await card(page, 'old.pat')).equals(expected)).toBe(true);
  // The dialog closed: nothing written.
  await page.evaluate(() => window.answers.push('cancel'));
  await saveAs.click();
  await expect(status(page)).toHaveText('Built quest.pat, but not saved: no file was chosen.');
  expect(await page.evaluate(() => window.asked)).toEqual([
    { suggestedName: 'quest.pat', startIn: null },
    { suggestedName: 'quest.pat', startIn: 'training.pat' },
    { suggestedName: 'quest.pat', startIn: 'old.pat' },
    { suggestedName: 'quest.pat', startIn: 'old.pat' },
  ]);
  expect(await page.evaluate(() => [...window.card.keys()].sort())).toEqual(['old.pat', 'training.pat']);
  // Build still downloads.
  expect((await build(page)).bytes.equals(expected)).toBe(true);
});

test('where the browser cannot write a picked file, there is no Save as… and Build downloads', async ({ page }) => {
  await page.addInitScript(() => {
    delete Window.prototype.showSaveFilePicker;
    delete window.showSaveFilePicker;
  });
  await openEditor(page, place.folder);
  await expect(page.getByRole('button', { name: 'Save as…' })).toHaveCount(0);
  const template = pattern(5000, 82);
  await choose(page, 'Template', 't.bin', template);
  const quest = await build(page);
  const sets = await save(page, 'Save set file');
  const details = await save(page, 'Save details file');
  expect(quest.bytes.equals(native('-3', template, sets.bytes, details.bytes).quest)).toBe(true);
});
