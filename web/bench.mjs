// Times the editor in Chromium, opened from file:// as a player opens it:
// from opening the file to a page ready for input, and a build of a 64 KiB
// template from pressing Build to the file handed to the browser (median
// of 20 each); a names file of 10,000 lines from its choice to the forms
// drawn with its names and painted, and a combobox's filtering of those
// names for each key typed (median and slowest); and gives the editor
// file's size. Not a test: its figures go in the README.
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
  // 10,000 made-up item names, one kind, all of them filtered.
  const names = ['kind,number,name', ...Array.from({ length: 10000 }, (_, i) => `item,${i},Made-up item ${i}`)].join('\n') + '\n';
  const loads = [];
  for (let i = 0; i < 9; i++) {
    await page.evaluate(() => {
      window.benchLoad = new Promise((resolve) => {
        const input = document.getElementById('namesfile');
        const note = document.getElementById('note');
        let start = 0;
        input.addEventListener('change', () => { start = performance.now(); }, { capture: true, once: true });
        // The note comes once the forms are drawn; two frames later they
        // are painted.
        const observer = new MutationObserver(() => {
          if (!note.textContent.startsWith('Names file:')) return;
          observer.disconnect();
          requestAnimationFrame(() => requestAnimationFrame(() => resolve(performance.now() - start)));
        });
        observer.observe(note, { childList: true, characterData: true, subtree: true });
      });
    });
    await page.getByLabel('Names file', { exact: true }).setInputFiles({ name: `names${i}.csv`, mimeType: 'text/csv', buffer: Buffer.from(names) });
    loads.push(await page.evaluate(() => window.benchLoad));
    await page.waitForTimeout(200);
  }
  const typing = await page.evaluate(() => {
    const input = document.getElementById('set-0-items-0');
    input.focus();
    const times = [];
    const word = 'made-up item 12';
    input.value = '';
    for (const ch of word) {
      input.value += ch;
      const start = performance.now();
      input.dispatchEvent(new Event('input', { bubbles: true }));
      times.push(performance.now() - start);
    }
    const options = document.querySelectorAll('#names-listbox [role=option]').length;
    return { times, options };
  });
  console.log(`editor file: ${(statSync(editor).size / 1024).toFixed(0)} KiB`);
  console.log(`names file of 10,000 lines, its choice to the forms drawn with its names and painted: median ${median(loads).toFixed(1)} ms of ${loads.length}, slowest ${Math.max(...loads).toFixed(1)} ms`);
  console.log(`combobox filtering 10,000 names, each key of "made-up item 12": median ${median(typing.times).toFixed(2)} ms, slowest ${Math.max(...typing.times).toFixed(2)} ms (${typing.options} options shown at the end)`);
  console.log(`open to ready: median ${median(ready)} ms of ${runs}`);
  console.log(`build of a 64 KiB template, Build to the file: median ${median(builds).toFixed(1)} ms of ${runs}`);
} finally {
  await browser.close();
  rmSync(folder, { recursive: true, force: true });
}
