// The page as Firefox shows it, in the light and in the dark colour
// scheme, at 360 and 1280 px, with names loaded, a quest open and its
// differences from another listed: nothing scrolls sideways, axe-core
// (run in the page) finds nothing, and each view is saved as a screenshot
// (firefox-<scheme>-<width>.png beside the editor, or in
// ZELVIK_SCREENSHOTS) to look at.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { copyFileSync, mkdtempSync, readFileSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { allByRole, axe, byRole, choose, launch, openEditor, statusText, until } from './driver.mjs';
import { editor, examples, native, pattern, shots } from '../e2e/helpers.js';

const exampleSets = readFileSync(join(examples, 'sets.txt'));
const exampleDetails = readFileSync(join(examples, 'quest.txt'));

for (const scheme of ['light', 'dark']) {
  test(`${scheme}: names loaded and differences shown, at 360 and 1280 px, axe finds nothing and nothing scrolls sideways`, async () => {
    const folder = mkdtempSync(join(tmpdir(), 'zelvik-editor-'));
    copyFileSync(editor, join(folder, 'zelvik-editor.html'));
    const run = await launch({ dark: scheme === 'dark' });
    try {
      const ed = await openEditor(run, folder);
      const { page } = ed;
      assert.equal(await page.evaluate(() => matchMedia('(prefers-color-scheme: dark)').matches), scheme === 'dark');
      // The page's own colours follow: a dark page behind light text, or
      // the other way round.
      const [ground, ink] = await page.evaluate(() => {
        const luminance = (c) => c.match(/\d+/g).slice(0, 3).reduce((s, v) => s + Number(v), 0) / 3;
        const root = getComputedStyle(document.documentElement);
        return [luminance(root.backgroundColor), luminance(root.color)];
      });
      assert.equal(ground < ink, scheme === 'dark', `background ${ground}, text ${ink}`);
      const template = pattern(5000, 42);
      const a = native('-3', template, exampleSets, exampleDetails).quest;
      const b = native('-3', template, exampleSets, Buffer.from(exampleDetails.toString().replace('ETOILES:\n6', 'ETOILES:\n7'))).quest;
      await choose(ed, 'Names file', 'names.csv', readFileSync(join(examples, 'names.csv')));
      await choose(ed, 'Quest file', 'a.pat', a);
      await until(() => statusText(ed), /Opened a\.pat/, 'the quest opened');
      await choose(ed, 'Compare with', 'b.pat', b);
      await until(async () => (await allByRole(await byRole(page, 'region', 'Differences'), 'row')).length, 2, 'one difference');
      for (const width of [360, 1280]) {
        await page.setViewport({ width, height: 900 });
        await until(() => page.evaluate(() => innerWidth), width, 'the viewport');
        // (Firefox's scroll bar takes its width from the viewport.)
        const [scrollWidth, clientWidth] = await page.evaluate(() => [document.documentElement.scrollWidth, document.documentElement.clientWidth]);
        assert.ok(clientWidth <= width && scrollWidth <= clientWidth, `${scheme} ${width}: ${scrollWidth} px wide in ${clientWidth} px`);
        assert.deepEqual(await axe(page), [], `${scheme} ${width}`);
        await page.screenshot({ path: join(shots, `firefox-${scheme}-${width}.png`), fullPage: true });
      }
      await ed.close();
    } finally {
      await run.close();
      rmSync(folder, { recursive: true, force: true });
    }
  });
}
