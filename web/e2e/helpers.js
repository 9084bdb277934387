// What the end-to-end tests share: the editor file copied alone into an
// empty folder and opened from file://, driven through its accessible
// names; synthetic templates; the native zelvik and zelvik-dump to compare
// with. Needs the web build (ZELVIK_EDITOR, default
// ../build-web/zelvik-editor.html) and the native one (ZELVIK_BINARY,
// ZELVIK_DUMP_BINARY, default ../build/).
import { expect } from '@playwright/test';
import { spawnSync } from 'node:child_process';
import { copyFileSync, existsSync, mkdirSync, mkdtempSync, readFileSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { dirname, join, resolve } from 'node:path';
import { fileURLToPath, pathToFileURL } from 'node:url';
import { pattern as bytePattern } from '../js/fake_bytes.js';

const here = dirname(fileURLToPath(import.meta.url));
export const editor = resolve(process.env.ZELVIK_EDITOR || join(here, '../../build-web/zelvik-editor.html'));
export const zelvik = resolve(process.env.ZELVIK_BINARY || join(here, '../../build/zelvik'));
export const zelvikDump = resolve(process.env.ZELVIK_DUMP_BINARY || join(here, '../../build/zelvik-dump'));
export const shots = resolve(process.env.ZELVIK_SCREENSHOTS || dirname(editor));
export const examples = join(here, '../../examples');

for (const f of [editor, zelvik, zelvikDump]) {
  if (!existsSync(f)) throw new Error(`${f} is missing: build the editor and the native programs first (see README)`);
}

// Bytes that look like no quest, as a Buffer.
export const pattern = (size, seed) => Buffer.from(bytePattern(size, seed).buffer);

// zelvik run natively: what it prints (both streams, in order) and the
// quest file it makes.
export function native(flag, template, sets, details, setName = 'sets.txt', detailsName = 'quest.txt') {
  const dir = mkdtempSync(join(tmpdir(), 'zelvik-e2e-'));
  try {
    mkdirSync(join(dir, 'template'));
    writeFileSync(join(dir, 'template', flag === '-3' ? 'template.bin' : 'template_mhfu.bin'), template);
    writeFileSync(join(dir, setName), sets);
    writeFileSync(join(dir, detailsName), details);
    const run = spawnSync('/bin/sh', ['-c', `"$0" ${flag} quest.pat "$1" "$2" 2>&1`, zelvik, setName, detailsName], { cwd: dir });
    const out = join(dir, 'quest.pat');
    return { out: run.stdout.toString('utf8'), quest: existsSync(out) ? readFileSync(out) : null };
  } finally {
    rmSync(dir, { recursive: true, force: true });
  }
}

// zelvik-dump run natively on a quest: its set file and details file.
export function dump(flag, quest) {
  const dir = mkdtempSync(join(tmpdir(), 'zelvik-e2e-'));
  try {
    writeFileSync(join(dir, 'q.pat'), quest);
    const run = spawnSync(zelvikDump, [flag, 'q.pat', 'sets.txt', 'quest.txt'], { cwd: dir });
    if (run.status !== 0) throw new Error(`zelvik-dump failed: ${run.stderr}`);
    return { sets: readFileSync(join(dir, 'sets.txt'), 'utf8'), details: readFileSync(join(dir, 'quest.txt'), 'utf8') };
  } finally {
    rmSync(dir, { recursive: true, force: true });
  }
}

// The folder the editor is copied into alone, for one test file.
export function editorFolder(test) {
  const place = { folder: '' };
  test.beforeAll(() => {
    place.folder = mkdtempSync(join(tmpdir(), 'zelvik-editor-'));
    copyFileSync(editor, join(place.folder, 'zelvik-editor.html'));
  });
  test.afterAll(() => rmSync(place.folder, { recursive: true, force: true }));
  return place;
}

// Opens the editor, counting every request it makes past its own file.
export async function openEditor(page, folder) {
  const requests = [];
  const errors = [];
  page.on('request', (r) => requests.push(r.url()));
  page.on('pageerror', (e) => errors.push(e.message));
  const url = pathToFileURL(join(folder, 'zelvik-editor.html')).href;
  await page.goto(url);
  await expect(page.locator('body[data-ready=true]')).toHaveCount(1);
  return { requests: () => requests.filter((u) => u !== url), errors };
}

export async function reload(page) {
  await page.reload();
  await expect(page.locator('body[data-ready=true]')).toHaveCount(1);
}

export const file = (name, bytes) => ({ name, mimeType: 'application/octet-stream', buffer: Buffer.from(bytes) });

export async function choose(page, label, name, bytes) {
  await page.getByLabel(label, { exact: true }).setInputFiles(file(name, bytes));
}

export async function build(page) {
  const download = page.waitForEvent('download');
  await page.getByRole('button', { name: 'Build', exact: true }).click();
  const d = await download;
  return { name: d.suggestedFilename(), bytes: readFileSync(await d.path()) };
}

export async function save(page, button) {
  const download = page.waitForEvent('download');
  await page.getByRole('button', { name: button, exact: true }).click();
  const d = await download;
  return { name: d.suggestedFilename(), bytes: readFileSync(await d.path()) };
}

export const transcript = (page) => page.getByRole('region', { name: 'Messages' }).locator('pre');

// The messages of the last run, exactly as zelvik prints them.
export async function expectMessages(page, text, what = '') {
  await expect.poll(() => transcript(page).textContent(), { message: what }).toBe(text);
}
