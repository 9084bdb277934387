// Another quest as a source, as a player uses it: a value, a set and
// everything taken from the quest compared into the forms, each a step
// Undo takes back, the rows following; the two quests swapped. Every
// quest built is compared with native zelvik on the page's saved texts.
import { test, expect } from '@playwright/test';
import { readFileSync } from 'node:fs';
import { join } from 'node:path';
import { build, choose, editorFolder, examples, native, openEditor, pattern, save } from './helpers.js';

const place = editorFolder(test);
const open = (page) => openEditor(page, place.folder);
const exampleSets = readFileSync(join(examples, 'sets.txt')).toString();
const exampleDetails = readFileSync(join(examples, 'quest.txt')).toString();
const diffs = (page) => page.getByRole('region', { name: 'Differences' });
const rowOf = (page, text) => diffs(page).getByRole('row').filter({ hasText: text });
const undo = (page) => page.getByRole('button', { name: 'Undo', exact: true }).click();

// Built by the page, and by native zelvik on the texts the page saves over
// the same template: both the same bytes, which are returned.
async function builtBoth(page, flag, template) {
  const sets = await save(page, 'Save set file');
  const details = await save(page, 'Save details file');
  const quest = await build(page);
  const made = native(flag, template, sets.bytes, details.bytes).quest;
  expect(made.equals(quest.bytes), 'the page and zelvik on its texts build the same').toBe(true);
  return quest.bytes;
}

// Set 2's first item, the monster and the title changed; a fourth set.
const otherSets = exampleSets.replace(/^3\n/, '4\n').replace(/(BEGIN SET: 2[\s\S]*?OBJETS:\n\d+\n)1,10\n/, '$17,10\n') +
  'BEGIN SET: 4 (extra)\nTORSE:\n5 6 7 8 9\nGANTS:\n0 0 0 0 0\nTAILLE:\n0 0 0 0 0\nJAMBES:\n0 0 0 0 0\nCASQUE:\n0 0 0 0 0\nARME:\n1 2 0 0 0 0\nOBJETS:\n1\n9,9\n';
const otherDetails = exampleDetails.replace('MONSTRE:\n1f', 'MONSTRE:\n20').replace('Training: Three Sets', 'Other one');

test('a value, a set and all taken from the quest compared: each a step, the rows follow, the build is the other quest', async ({ page }) => {
  await open(page);
  const template = pattern(6000, 61);
  const a = native('-3', template, exampleSets, exampleDetails).quest;
  const b = native('-3', template, otherSets, otherDetails).quest;
  await choose(page, 'Quest file', 'a.pat', a);
  await choose(page, 'Compare with', 'b.pat', b);
  await expect(rowOf(page, 'Monster (hexadecimal)')).toHaveText('Monster (hexadecimal)1f20Use this value');
  const before = await diffs(page).getByRole('row').count();
  // One value: its row goes, Undo brings it back.
  await rowOf(page, 'Monster (hexadecimal)').getByRole('button', { name: 'Use this value' }).click();
  await expect(rowOf(page, 'Monster (hexadecimal)')).toHaveCount(0);
  await expect(page.getByLabel('Monster (hexadecimal)', { exact: true })).toHaveValue('20');
  await expect(page.getByRole('status')).toHaveText('Took 1 value from b.pat. Undo takes it back.');
  await expect(diffs(page).getByRole('row')).toHaveCount(before - 1);
  await undo(page);
  await expect(page.getByLabel('Monster (hexadecimal)', { exact: true })).toHaveValue('1f');
  await expect(diffs(page).getByRole('row')).toHaveCount(before);
  await rowOf(page, 'Title').getByRole('button', { name: 'Use this value' }).click();
  await expect(page.getByLabel('Title', { exact: true })).toHaveValue('Other one');
  // Title taken: the quest built is a's with b's title, as zelvik builds it.
  const titled = await builtBoth(page, '-3', a);
  expect(titled.equals(native('-3', template, exampleSets, exampleDetails.replace('Training: Three Sets', 'Other one')).quest)).toBe(true);
  // A set: its rows go, the others stay.
  const set2 = diffs(page).getByRole('rowgroup').filter({ has: page.getByRole('rowheader', { name: 'Set 2', exact: true }) });
  await set2.getByRole('button', { name: 'Use all from this set' }).click();
  await expect(diffs(page).getByRole('rowheader', { name: 'Set 2', exact: true })).toHaveCount(0);
  await expect(diffs(page).getByRole('rowheader', { name: 'Set 4', exact: true })).toHaveCount(1);
  await expect(page.getByRole('button', { name: 'Undo', exact: true })).toHaveAccessibleDescription('Takes back Set 2 taken from b.pat.');
  // All: no differences left, and the build is b to the byte.
  await diffs(page).getByRole('button', { name: 'Use all', exact: true }).click();
  await expect(diffs(page)).toContainText('No differences');
  expect((await builtBoth(page, '-3', a)).equals(b)).toBe(true);
  await undo(page);
  await expect(diffs(page).getByRole('rowheader', { name: 'Set 4', exact: true })).toHaveCount(1);
});

test('values taken into sets the forms leave unused, over a template, build the compared quest; the two quests swapped', async ({ page }) => {
  await open(page);
  const template = pattern(6000, 62);
  const b = native('-U', template, otherSets, otherDetails).quest;
  await page.getByLabel('Game', { exact: true }).selectOption('MHFU');
  await choose(page, 'Template', 't.bin', template);
  await choose(page, 'Set file', 'sets.txt', Buffer.from(exampleSets));
  await choose(page, 'Details file', 'quest.txt', Buffer.from(exampleDetails));
  await choose(page, 'Compare with', 'b.pat', b);
  await expect(diffs(page).getByRole('rowheader', { name: 'Set 4', exact: true })).toHaveCount(1);
  await diffs(page).getByRole('button', { name: 'Use all', exact: true }).click();
  await expect(diffs(page)).toContainText('No differences');
  await expect(page.getByLabel('Set 4 is used')).toBeChecked();
  expect((await builtBoth(page, '-U', template)).equals(b)).toBe(true);
  // Swapped: b in the forms, the quest the forms made compared with it.
  await undo(page);
  await expect(diffs(page).getByRole('rowheader', { name: 'Set 4', exact: true })).toHaveCount(1);
  const mine = native('-U', template, exampleSets, exampleDetails).quest;
  await diffs(page).getByRole('button', { name: 'Swap the two quests' }).click();
  await expect(page.getByRole('status')).toHaveText('Swapped: b.pat is in the forms, compared with quest.pat as the forms made it. Undo takes back the forms.');
  await expect(page.getByLabel('Title', { exact: true })).toHaveValue('Other one');
  await expect(rowOf(page, 'Title')).toHaveText('TitleOther oneTraining: Three SetsUse this value');
  await expect(diffs(page).getByRole('columnheader', { name: 'quest.pat' })).toBeVisible();
  // Everything taken from the quest the forms made: its bytes again.
  await diffs(page).getByRole('button', { name: 'Use all', exact: true }).click();
  await expect(diffs(page)).toContainText('No differences');
  expect((await builtBoth(page, '-U', b)).equals(mine)).toBe(true);
});
