// Times the editor in Chromium, opened from file:// as a player opens it:
// from opening the file to a page ready for input, and a build of a 64 KiB
// template from pressing Build to the file handed to the browser (median
// of 20 each), and
// gives the editor file's size. Not a test: its figures go in the README.
//   node bench.mjs [path/to/zelvik-editor.html]
import { chromium } from '@playwright/test';
import { copyFileSync, mkdtempSync, readFileSync, rmSync, statSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { dirname, join, resolve } from 'node:path';
import { fileURLToPath, pathToFileURL } from 'node:url';
import config from './playwright.config.js';

const here = dirname(fileURLToPath(import.meta.url));
const editor = resolve(process.argv[2] || join(here, '../build-web/zelvik-editor.html'));
const folder = mkdtempSync(join(tmpdir(), 'zelvik-bench-'));
copyFileSync(editor, join(folder, 'zelvik-editor.html'));
const url = pathToFileURL(join(folder, 'zelvik-editor.html')).href;
const median = (xs) => [...xs].sort((a, b) => a - b)[Math.floor(xs.length / 2)];
const runs = 20;

const browser = await chromium.launch(config.use.launchOptions);
try {
  const ready = [];
  for (let i = 0; i < runs; i++) {
    const page = await browser.newPage();
    const start = Date.now();
    await page.goto(url);
    await page.waitForSelector('body[data-ready=true]');
    ready.push(Date.now() - start);
    await page.close();
  }
  const page = await browser.newPage();
  await page.goto(url);
  await page.waitForSelector('body[data-ready=true]');
  const template = Buffer.alloc(64 << 10, 7);
  await page.getByLabel('Template', { exact: true }).setInputFiles({ name: 't.bin', mimeType: 'application/octet-stream', buffer: template });
  await page.getByLabel('Set file', { exact: true }).setInputFiles(join(here, '../examples/sets.txt'));
  await page.getByLabel('Details file', { exact: true }).setInputFiles(join(here, '../examples/quest.txt'));
  const builds = [];
  for (let i = 0; i < runs + 1; i++) {
    // From the press of Build to the file handed to the browser, which the
    // page then says.
    const ms = await page.evaluate(() => new Promise((resolve) => {
      const note = document.getElementById('note');
      note.textContent = '';
      const start = performance.now();
      new MutationObserver((_, observer) => {
        if (note.textContent.startsWith('Built')) {
          observer.disconnect();
          resolve(performance.now() - start);
        }
      }).observe(note, { childList: true, characterData: true, subtree: true });
      document.getElementById('build').click();
    }));
    if (i > 0) builds.push(ms);  // the first warms the worker
  }
  console.log(`editor file: ${(statSync(editor).size / 1024).toFixed(0)} KiB`);
  console.log(`open to ready: median ${median(ready)} ms of ${runs}`);
  console.log(`build of a 64 KiB template, Build to the file: median ${median(builds).toFixed(1)} ms of ${runs}`);
} finally {
  await browser.close();
  rmSync(folder, { recursive: true, force: true });
}
