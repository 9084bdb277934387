// The editor as a player uses it: the one file copied alone into an empty
// folder and opened from file:// in Chromium, driven through its
// accessible names only, every result compared with the native zelvik.
// The helpers and what they need are in helpers.js.
import { test, expect } from '@playwright/test';
import AxeBuilder from '@axe-core/playwright';
import { spawnSync } from 'node:child_process';
import { mkdirSync, mkdtempSync, readFileSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { build, choose, editorFolder, examples, expectMessages, native, openEditor, pattern, save, shots, transcript, zelvik } from './helpers.js';

const place = editorFolder(test);
const open = (page) => openEditor(page, place.folder);

test('forms, then Build, give what zelvik builds from the saved texts, both games', async ({ page }) => {
  const { errors } = await open(page);
  for (const [game, flag] of [['MHP3rd', '-3'], ['MHFU', '-U']]) {
    const template = pattern(6000, flag === '-3' ? 1 : 2);
    await page.getByLabel('Game', { exact: true }).selectOption(game);
    await choose(page, 'Template', `tpl ${game}.bin`, template);
    await expect(page.locator('#template-info')).toContainText(`tpl ${game}.bin, 6,000 bytes`);
    await page.getByLabel('Set 2 is used').check();
    const slot = page.locator('fieldset.slot').nth(1);
    await slot.getByLabel('Chest 1', { exact: true }).fill('65536');
    await expect(slot.getByText('65536 is stored as 0')).toBeVisible();
    await slot.getByLabel('Weapon 1', { exact: true }).fill('300');
    await slot.getByRole('button', { name: 'Add an item' }).click();
    await slot.getByLabel('Item 1', { exact: true }).fill('77');
    await slot.getByLabel('Quantity 1', { exact: true }).fill('3');
    await page.getByLabel('Title', { exact: true }).fill('Zoë trains é');
    await page.getByLabel('Time (minutes)').fill('50');
    await page.getByLabel('Monster (hexadecimal)').fill('1f');
    await page.getByLabel('Description', { exact: true }).fill('two\nlines');
    const quest = await build(page);
    const sets = await save(page, 'Save set file');
    const details = await save(page, 'Save details file');
    const want = native(flag, template, sets.bytes, details.bytes);
    expect(quest.name).toBe('quest.pat');
    expect(quest.bytes.equals(want.quest)).toBe(true);
    await expectMessages(page, want.out);
  }
  expect(errors).toEqual([]);
});

// Files chosen as they are, with awkward bytes and names: the page builds
// what zelvik builds, and says what zelvik says.
const awkward = [
  ['the bundled examples', readFileSync(join(examples, 'sets.txt')), readFileSync(join(examples, 'quest.txt'))],
  ['CR LF and Ctrl-Z', Buffer.from('2\r\nBEGIN SET:\r\nTORSE:\r\n1 2 3 4 5\r\n\x1a'), Buffer.from('TITLE:\r\nAb\x1aC\r\n')],
  ['NUL bytes', Buffer.from('1\nBEGIN\0SET:\n'), Buffer.from('TITLE:\n\0AB\nCLIENT:\nx\0y\n')],
  ['long lines', Buffer.from('1\n' + 'x'.repeat(500) + '\n'), Buffer.from('TITLE:\n' + 'T'.repeat(200) + '\nDESCRIPTION:\n' + 'd'.repeat(400))],
  ['bytes outside UTF-8', Buffer.from([0x31, 0x0a, 0x42, 0x82, 0xa0, 0x0a]), Buffer.from([0x54, 0x49, 0x54, 0x4c, 0x45, 0x3a, 0x0a, 0xe9, 0x0a, 0xff, 0x0a])],
  ['more than five sets', Buffer.from('7\n'), Buffer.from('TITLE:\nx\n')],
  ['a flood of warnings', Buffer.from('0\n'), Buffer.from('line\n'.repeat(120))],
];

test('awkward files chosen as they are build as zelvik builds them', async ({ page }) => {
  await open(page);
  const template = pattern(4000, 3);
  await page.getByLabel('Game', { exact: true }).selectOption('MHFU');
  await choose(page, 'Template', 'template.bin', template);
  for (const [name, sets, details] of awkward) {
    await choose(page, 'Set file', 'Séts à.txt', sets);
    await choose(page, 'Details file', 'Détails.txt', details);
    const want = native('-U', template, sets, details, 'Séts à.txt', 'Détails.txt');
    if (want.quest) {
      const got = await build(page);
      expect(got.bytes.equals(want.quest), name).toBe(true);
    } else {
      await page.getByRole('button', { name: 'Build', exact: true }).click();
    }
    await expectMessages(page, want.out, name);
  }
});

test('a quest file opened builds again into the same bytes, and its saved texts too', async ({ page }) => {
  await open(page);
  const template = pattern(5000, 4);
  const made = native('-3', template, readFileSync(join(examples, 'sets.txt')), Buffer.from([
    ...Buffer.from('TITLE:\nQ'), 0xe9, 0x82, ...Buffer.from('\nCLIENT:\nGuild\n')]));
  await page.getByLabel('Game', { exact: true }).selectOption('MHP3rd');
  await choose(page, 'Quest file', 'Quête.pat', made.quest);
  await expect(page.getByLabel('Title', { exact: true })).toHaveValue('Q\ufffd');
  const again = await build(page);
  expect(again.name).toBe('Quête.pat');
  expect(again.bytes.equals(made.quest)).toBe(true);
  const sets = await save(page, 'Save set file');
  const details = await save(page, 'Save details file');
  expect(native('-3', made.quest, sets.bytes, details.bytes).quest.equals(made.quest)).toBe(true);
  // A text whose bytes are no UTF-8 keeps them until it is changed.
  await page.getByLabel('Title', { exact: true }).fill('New');
  const changed = await build(page);
  expect(changed.bytes.subarray(224, 228).equals(Buffer.from('New\0'))).toBe(true);
});

test('bad inputs get a message on the page', async ({ page }) => {
  const { errors } = await open(page);
  await page.getByRole('button', { name: 'Build', exact: true }).click();
  await expectMessages(page, '---- MHP3rd Training Quest---- \n\nFichier template/template.bin inexistant\n');
  await expect(page.getByRole('status')).toContainText('Choose the template first');

  await choose(page, 'Quest file', 'short.pat', pattern(100, 5));
  await expectMessages(page, 'zelvik-dump: short.pat is too short for an MHP3rd quest file: 100 bytes, at least 2125 needed\n');

  // 100 MB of details: read in the core's worker, the page answering meanwhile.
  await choose(page, 'Template', 'template.bin', pattern(3000, 6));
  const big = Buffer.alloc(100 << 20, 'a');
  for (let i = 80; i < big.length; i += 81) big[i] = 10;
  // (Playwright takes a file this large by its path.)
  writeFileSync(join(place.folder, 'big.txt'), big);
  await page.getByLabel('Details file', { exact: true }).setInputFiles(join(place.folder, 'big.txt'));
  await expect(page.getByRole('status')).toContainText('Details file: big.txt', { timeout: 60000 });
  const quest = await build(page);
  expect(quest.bytes.length).toBe(3000);
  const want = native('-3', pattern(3000, 6), Buffer.from('0\n'), big, 'sets.txt', 'big.txt');
  expect(quest.bytes.equals(want.quest)).toBe(true);
  await expectMessages(page, want.out);
  expect(errors).toEqual([]);
});

test('markup in files and names is shown as text', async ({ page }) => {
  await open(page);
  const evil = '<img src=x onerror=alert(1)><b>bold</b>';
  await choose(page, 'Template', `${evil}.bin`, pattern(3000, 7));
  await choose(page, 'Set file', `${evil}.txt`, Buffer.from(`1\n${evil}\n`));
  await choose(page, 'Details file', 'd.txt', Buffer.from(`TITLE:\n${evil}\n`));
  await build(page);
  await expect(transcript(page)).toContainText(`${evil}.txt:2: warning: set 1 does not begin`);
  await expect(page.locator('#template-info')).toContainText(evil);
  await expect(page.locator('b, img')).toHaveCount(0);
});

test('no request leaves the page and axe finds nothing, at 360 px and at 1280 px', async ({ page }) => {
  const { requests } = await open(page);
  await choose(page, 'Set file', 'sets.txt', readFileSync(join(examples, 'sets.txt')));
  await choose(page, 'Details file', 'quest.txt', readFileSync(join(examples, 'quest.txt')));
  for (const width of [360, 1280]) {
    await page.setViewportSize({ width, height: 900 });
    expect(await page.evaluate(() => document.documentElement.scrollWidth)).toBeLessThanOrEqual(width);
    const results = await new AxeBuilder({ page }).analyze();
    expect(results.violations.map((v) => `${v.id}: ${v.nodes.map((n) => n.target).join(', ')}`)).toEqual([]);
    await page.screenshot({ path: join(shots, `editor-${width}.png`), fullPage: true });
  }
  // Only the page's own core worker, made in memory.
  expect(requests().filter((u) => !u.startsWith('blob:'))).toEqual([]);
});

test('the work survives a reload, and Clear all work clears it', async ({ page }) => {
  await open(page);
  await page.getByLabel('Game', { exact: true }).selectOption('MHFU');
  await choose(page, 'Set file', 'mine.txt', readFileSync(join(examples, 'sets.txt')));
  await expect(page.getByRole('status')).toHaveText('Set file: mine.txt.');
  await page.getByLabel('Title', { exact: true }).fill('Kept');
  // Kept once the core has written it into the text.
  await expect(page.getByLabel('Details as text')).toHaveValue(/^TITLE:\nKept\n/);
  await page.reload();
  await expect(page.locator('body[data-ready=true]')).toHaveCount(1);
  await expect(page.getByLabel('Game', { exact: true })).toHaveValue('1');
  await expect(page.getByLabel('Title', { exact: true })).toHaveValue('Kept');
  await expect(page.locator('#setfile-info')).toContainText('mine.txt');
  await expect(page.getByLabel('Set 1 is used')).toBeChecked();
  await page.getByRole('button', { name: 'Clear all work' }).click();
  await expect(page.getByLabel('Title', { exact: true })).toHaveValue('');
  await page.reload();
  await expect(page.locator('body[data-ready=true]')).toHaveCount(1);
  await expect(page.getByLabel('Set 1 is used')).not.toBeChecked();
});

test('the keyboard alone reaches Build, and the text view leads to a warning\'s line', async ({ page }) => {
  await open(page);
  await choose(page, 'Template', 'template.bin', pattern(3000, 8));
  await page.getByLabel('Sets as text').fill('1\nBEGIN SET:\nTORSE:\n1 2 x\n');
  const warning = page.getByRole('button', { name: /^Line 4: TORSE: value 3 of 5 is not a number/ });
  await expect(warning).toBeVisible();
  await warning.focus();
  await page.keyboard.press('Enter');
  expect(await page.evaluate(() => {
    const t = document.activeElement;
    return t.value.slice(t.selectionStart, t.selectionEnd);
  })).toBe('1 2 x');
  await page.getByRole('button', { name: 'Build', exact: true }).focus();
  const download = page.waitForEvent('download');
  await page.keyboard.press('Enter');
  expect((await download).suggestedFilename()).toBe('quest.pat');
});

test('items: the 20th of a set file shows, Add is off at 20, removing item 1 of three shifts the rest up', async ({ page }) => {
  await open(page);
  const items = Array.from({ length: 20 }, (_, i) => `${i + 1},${100 + i}\n`).join('');
  await choose(page, 'Set file', 'sets.txt', Buffer.from(`1\nBEGIN SET:\nTORSE:\n1 2 3 4 5\nGANTS:\n0 0 0 0 0\nTAILLE:\n0 0 0 0 0\nJAMBES:\n0 0 0 0 0\nCASQUE:\n0 0 0 0 0\nARME:\n0 0 0 0 0 0\nOBJETS:\n20\n${items}`));
  const slot = page.locator('fieldset.slot').first();
  await expect(slot.getByLabel('Item 20', { exact: true })).toHaveValue('20');
  await expect(slot.getByLabel('Quantity 20', { exact: true })).toHaveValue('119');
  await expect(slot.getByRole('button', { name: 'Add an item' })).toBeDisabled();
  for (let i = 20; i > 3; i--) await slot.getByRole('button', { name: `Remove item ${i}`, exact: true }).click();
  await expect(slot.getByRole('button', { name: 'Add an item' })).toBeEnabled();
  // From its fields: Ctrl+Delete removes the pair; the focus stays on the
  // field of the pair in its place.
  await slot.getByLabel('Quantity 1', { exact: true }).focus();
  await page.keyboard.press('Control+Delete');
  await expect(slot.getByLabel('Item 1', { exact: true })).toHaveValue('2');
  await expect(slot.getByLabel('Item 2', { exact: true })).toHaveValue('3');
  await expect(slot.getByLabel('Item 3', { exact: true })).toHaveCount(0);
  await expect(slot.getByLabel('Quantity 1', { exact: true })).toBeFocused();
  await expect(page.locator('#history-said')).toHaveText('Item 1 of Set 1 removed.');
  await expect(page.getByLabel('Sets as text')).toHaveValue(/OBJETS:\n2\n2,101\n3,102\n/);
});

test('a value\'s note is the one its field names: empty is stored as 0, a value past its bytes says what is stored', async ({ page }) => {
  await open(page);
  await page.getByLabel('Set 2 is used').check();
  const slot = page.locator('fieldset.slot').nth(1);
  const noteOf = async (label) => page.locator(`[id="${await slot.getByLabel(label, { exact: true }).getAttribute('aria-describedby')}"]`);
  await slot.getByLabel('Chest 3', { exact: true }).fill('70000');
  await slot.getByLabel('Chest 4', { exact: true }).fill('7');
  await slot.getByLabel('Chest 4', { exact: true }).fill('');
  await expect(await noteOf('Chest 3')).toHaveText('70000 is stored as 4464.');
  await expect(await noteOf('Chest 4')).toHaveText('Empty: stored as 0.');
  await expect(slot.getByLabel('Chest 4', { exact: true })).toHaveAccessibleDescription('Empty: stored as 0.');
  for (const other of ['Chest 1', 'Chest 2', 'Chest 5']) await expect(await noteOf(other)).toHaveText('');
  await expect(page.getByLabel('Sets as text')).toHaveValue(/TORSE:\n0 0 70000 0 0\n/);
});

test('a title of 30 bytes is kept whole, a client of 17 is cut and the note says so', async ({ page }) => {
  await open(page);
  const cases = [['Title', 'T'.repeat(30), '30 of 30 bytes.'], ['Client', 'C'.repeat(17), '17 bytes, more than the 16 this field keeps: cut after the first 16.'],
    ['Client', 'C'.repeat(15) + 'é', '17 bytes, more than the 16 this field keeps: cut after the first 16, inside a character.']];
  for (const [label, text, note] of cases) {
    await page.getByLabel(label, { exact: true }).fill(text);
    await expect(page.getByLabel(label, { exact: true })).toHaveAccessibleDescription(note);
  }
});

test('warnings past those listed are counted from all there are', async ({ page }) => {
  await open(page);
  await choose(page, 'Details file', 'quest.txt', Buffer.from('line\n'.repeat(1200)));
  const list = page.locator('#details-warnings');
  await expect(list.getByRole('button')).toHaveCount(500);
  await expect(list.locator('li').last()).toHaveText('and 700 more');
});

test('a save-as name of .. is refused with zelvik\'s own message', async ({ page }) => {
  await open(page);
  await choose(page, 'Template', 'template.bin', pattern(3000, 9));
  await page.getByLabel('Save the quest as').fill('..');
  await page.getByRole('button', { name: 'Build', exact: true }).click();
  const dir = mkdtempSync(join(tmpdir(), 'zelvik-e2e-'));
  try {
    mkdirSync(join(dir, 'template'));
    writeFileSync(join(dir, 'template', 'template.bin'), pattern(3000, 9));
    writeFileSync(join(dir, 'sets.txt'), '0\n');
    writeFileSync(join(dir, 'quest.txt'), '');
    const run = spawnSync('/bin/sh', ['-c', `"$0" -3 .. sets.txt quest.txt 2>&1`, zelvik], { cwd: dir });
    expect(run.status).not.toBe(0);
    await expectMessages(page, run.stdout.toString('utf8'));
  } finally {
    rmSync(dir, { recursive: true, force: true });
  }
  await expect(page.getByRole('status')).toContainText('cannot be . or ..');
});

for (const [game, flag] of [['MHP3rd', '-3'], ['MHFU', '-U']]) {
  test(`values stay as the files give them once a form is edited, and a details edit keeps zelvik's bytes, ${game}`, async ({ page }) => {
    await open(page);
    const template = pattern(5000, flag === '-3' ? 10 : 11);
    await page.getByLabel('Game', { exact: true }).selectOption(game);
    await choose(page, 'Template', 'template.bin', template);
    await choose(page, 'Set file', 'sets.txt', Buffer.from('1\nBEGIN SET:\nTORSE:\n70000 -1 0 0 0\nGANTS:\n0 0 0 0 0\nTAILLE:\n0 0 0 0 0\nJAMBES:\n0 0 0 0 0\nCASQUE:\n0 0 0 0 0\nARME:\n300 1 2 3 4 5\nOBJETS:\n0\n\n'));
    const details = Buffer.from('TITLE:\nAB\0CD\nMONSTRE:\n1ff\nCLIENT:\nGuild\r\r\n');
    await choose(page, 'Details file', 'quest.txt', details);
    const slot = page.locator('fieldset.slot').first();
    await expect(slot.getByLabel('Chest 1', { exact: true })).toHaveValue('70000');
    await slot.getByLabel('Arms 1', { exact: true }).fill('8');
    await page.getByLabel('Stars', { exact: true }).fill('9');
    await expect(page.getByLabel('Sets as text')).toHaveValue(/TORSE:\n70000 -1 0 0 0\nGANTS:\n8 0 0 0 0\n/);
    await expect(page.getByLabel('Sets as text')).toHaveValue(/ARME:\n300 1 2 3 4 5\n/);
    await expect(slot.getByLabel('Weapon 1', { exact: true })).toHaveAccessibleDescription('300 is stored as 44.');
    await expect(page.getByLabel('Details as text')).toHaveValue(/ETOILES:\n9\n/);
    await expect(page.getByLabel('Details as text')).toHaveValue(/MONSTRE:\n1ff\n/);
    await expect(page.getByLabel('Monster (hexadecimal)', { exact: true })).toHaveValue('1ff');
    const quest = await build(page);
    const sets = await save(page, 'Save set file');
    const want = native(flag, template, sets.bytes, Buffer.concat([details, Buffer.from('ETOILES:\n9')]));
    expect(quest.bytes.equals(want.quest)).toBe(true);
  });
}

test('a quest file is opened with the chosen game\'s layout', async ({ page }) => {
  await open(page);
  const made = native('-U', pattern(5000, 12), readFileSync(join(examples, 'sets.txt')), Buffer.from('TITLE:\nFU quest\nETOILES:\n6\n')).quest;
  await page.getByLabel('Game', { exact: true }).selectOption('MHFU');
  await choose(page, 'Quest file', 'fu.pat', made);
  await expect(page.getByLabel('Title', { exact: true })).toHaveValue('FU quest');
  await expect(page.getByLabel('Stars', { exact: true })).toHaveValue('6');
  expect((await build(page)).bytes.equals(made)).toBe(true);
});
