// Times the editor in Chromium, opened from file:// as a player opens it:
// from opening the file to a page ready for input (median of 20); a build
// of a 64 KiB template from pressing Build to the file handed to the
// browser (median of 20); a names file of 10,000 lines from the input's
// change event to a name shown in an item's field (median of 5), and the
// forms drawn with its names and painted; typing in a named field, each
// key's next frame as the browser times it (Event Timing: from the key to
// the paint after it); a combobox's filtering of those names for each key;
// 500 quest files chosen at once, from the input's change event to the
// list shown (median of 5); and the editor file's size. Not a test: its
// figures go in the README; the aims are under 250 ms to ready, 100 ms to
// the name, 16 ms a frame and 1 s to the list.
//   node bench.mjs [path/to/zelvik-editor.html]
import { chromium } from '@playwright/test';
import { spawnSync } from 'node:child_process';
import { copyFileSync, mkdirSync, mkdtempSync, readFileSync, rmSync, statSync, writeFileSync } from 'node:fs';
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
  const named = [];
  for (let i = 0; i < 9; i++) {
    // A names file without the item first, so that its name is gone.
    await page.getByLabel('Names file', { exact: true }).setInputFiles({ name: 'none.csv', mimeType: 'text/csv', buffer: Buffer.from('kind,number,name\nmonster,1,One\n') });
    await page.waitForFunction(() => !(document.getElementById('set-0-objets-0-name')?.textContent || '').startsWith('= '));
    await page.waitForTimeout(100);
    await page.evaluate(() => {
      window.benchLoad = new Promise((resolve) => {
        const input = document.getElementById('namesfile');
        const note = document.getElementById('note');
        let start = 0;
        let shown = 0;
        input.addEventListener('change', () => { start = performance.now(); }, { capture: true, once: true });
        // The first item of Set 1 is 1: its name, once shown under its
        // field; the forms painted two frames after the note.
        const nameShown = () => (document.getElementById('set-0-objets-0-name')?.textContent || '').startsWith('= ');
        const watch = new MutationObserver(() => {
          if (!shown && start && nameShown()) shown = performance.now() - start;
          if (!note.textContent.startsWith('Names file:')) return;
          if (!shown && nameShown()) shown = performance.now() - start;
          watch.disconnect();
          requestAnimationFrame(() => requestAnimationFrame(() => resolve({ painted: performance.now() - start, shown })));
        });
        watch.observe(document.body, { childList: true, characterData: true, subtree: true });
      });
    });
    await page.getByLabel('Names file', { exact: true }).setInputFiles({ name: `names${i}.csv`, mimeType: 'text/csv', buffer: Buffer.from(names) });
    const t = await page.evaluate(() => window.benchLoad);
    loads.push(t.painted);
    if (i < 5) named.push(t.shown);
    await page.waitForTimeout(200);
  }
  // Typing in a named field with real keys: the browser's own timing of
  // each key to the next paint (it reports those of 16 ms or more).
  await page.evaluate(() => {
    window.slowKeys = [];
    new PerformanceObserver((list) => {
      for (const e of list.getEntries()) if (['keydown', 'keypress', 'keyup', 'input'].includes(e.name)) window.slowKeys.push({ name: e.name, duration: e.duration });
    }).observe({ type: 'event', durationThreshold: 16, buffered: false });
  });
  const field = page.locator('#set-0-objets-2');
  await field.click();
  await field.press('Control+a');
  const typed = 'made-up item 4';
  for (const ch of typed) {
    await page.keyboard.type(ch);
    await page.evaluate(() => new Promise((r) => requestAnimationFrame(() => setTimeout(r, 0))));
  }
  await page.keyboard.press('Escape');
  await page.waitForTimeout(300);
  const slowKeys = await page.evaluate(() => window.slowKeys);
  const typing = await page.evaluate(() => {
    const input = document.getElementById('set-0-objets-0');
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
  // 500 quest files at once: one quest of each game over a made-up
  // template, under 500 names.
  const zelvik = resolve(join(here, '../build/zelvik'));
  const quests = ['-3', '-U'].map((flag) => {
    const dir = mkdtempSync(join(tmpdir(), 'zelvik-bench-q-'));
    mkdirSync(join(dir, 'template'));
    writeFileSync(join(dir, 'template', flag === '-3' ? 'template.bin' : 'template_mhfu.bin'), Buffer.alloc(8192, 3));
    spawnSync(zelvik, [flag, 'q.pat', join(here, '../examples/sets.txt'), join(here, '../examples/quest.txt')], { cwd: dir });
    const q = readFileSync(join(dir, 'q.pat'));
    rmSync(dir, { recursive: true, force: true });
    return q;
  });
  const files500 = Array.from({ length: 500 }, (_, i) => ({ name: `quest${String(i).padStart(3, '0')}.pat`, mimeType: 'application/octet-stream', buffer: quests[i % 2] }));
  const lists = [];
  for (let i = 0; i < 5; i++) {
    await page.evaluate(() => {
      window.benchList = new Promise((resolve) => {
        const input = document.getElementById('questfiles');
        let start = 0;
        input.addEventListener('change', () => { start = performance.now(); }, { capture: true, once: true });
        const watch = new MutationObserver(() => {
          if (document.querySelectorAll('#quest-list tbody tr').length !== 500) return;
          watch.disconnect();
          requestAnimationFrame(() => requestAnimationFrame(() => resolve(performance.now() - start)));
        });
        watch.observe(document.getElementById('quest-list'), { childList: true, subtree: true });
      });
    });
    await page.getByLabel('Quest files', { exact: true }).setInputFiles(files500);
    lists.push(await page.evaluate(() => window.benchList));
    await page.evaluate(() => document.getElementById('quest-list').replaceChildren());
  }
  const ms = (x) => `${x.toFixed(1)} ms`;
  console.log(`editor file: ${(statSync(editor).size / 1024).toFixed(0)} KiB`);
  console.log(`open to ready: median ${median(ready)} ms of ${runs} (aim: under 250 ms)`);
  console.log(`names file of 10,000 lines, the input's change to a name shown in an item's field: median ${ms(median(named))} of ${named.length}, slowest ${ms(Math.max(...named))} (aim: under 100 ms)`);
  console.log(`names file of 10,000 lines, its choice to the forms drawn with its names and painted: median ${ms(median(loads))} of ${loads.length}, slowest ${ms(Math.max(...loads))}`);
  console.log(`typing "${typed}" in a named field: ${slowKeys.length} of ${typed.length * 4} key events had their next frame 16 ms or more after the key${slowKeys.length ? ` (slowest ${Math.max(...slowKeys.map((k) => k.duration))} ms, ${slowKeys.map((k) => k.name).join(' ')})` : ''} (aim: none)`);
  console.log(`combobox filtering 10,000 names, each key of "made-up item 12": median ${median(typing.times).toFixed(2)} ms, slowest ${Math.max(...typing.times).toFixed(2)} ms (${typing.options} options shown at the end)`);
  console.log(`500 quest files chosen at once, the input's change to the list shown and painted: median ${ms(median(lists))} of ${lists.length}, slowest ${ms(Math.max(...lists))} (aim: under 1 s)`);
  console.log(`build of a 64 KiB template, Build to the file: median ${median(builds).toFixed(1)} ms of ${runs}`);
} finally {
  await browser.close();
  rmSync(folder, { recursive: true, force: true });
}
