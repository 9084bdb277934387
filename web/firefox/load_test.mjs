// The page starts in both browsers, Firefox and Chromium, from the one
// file copied alone into an empty folder: its core answers and builds what
// zelvik builds, with no request that its policy forbids and no console
// message at all (a module that fetched its WebAssembly from a data:
// address would be refused by the policy, and say so there).
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { copyFileSync, mkdtempSync, readFileSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { build, choose, expectMessages, launch, openEditor } from './driver.mjs';
import { editor, examples, native, pattern } from '../e2e/helpers.js';

for (const browser of ['firefox', 'chromium']) {
  test(`in ${browser} the core starts and builds with no message and no request past the page`, async () => {
    const folder = mkdtempSync(join(tmpdir(), 'zelvik-editor-'));
    copyFileSync(editor, join(folder, 'zelvik-editor.html'));
    const run = await launch({ browser });
    try {
      const ed = await openEditor(run, folder);
      // The policy as the page states it: nothing may connect.
      const policy = await ed.page.$eval('meta[http-equiv=Content-Security-Policy]', (m) => m.content);
      assert.match(policy, /^default-src 'none';/);
      assert.doesNotMatch(policy, /connect-src/);
      const template = pattern(3000, 50);
      await choose(ed, 'Template', 'template.bin', template);
      await choose(ed, 'Set file', 'sets.txt', readFileSync(join(examples, 'sets.txt')));
      await choose(ed, 'Details file', 'quest.txt', readFileSync(join(examples, 'quest.txt')));
      const got = await build(ed);
      const want = native('-3', template, readFileSync(join(examples, 'sets.txt')), readFileSync(join(examples, 'quest.txt')));
      assert.equal(got.name, 'quest.pat');
      assert.ok(got.bytes.equals(want.quest));
      await expectMessages(ed, want.out);
      await ed.close();
    } finally {
      await run.close();
      rmSync(folder, { recursive: true, force: true });
    }
  });
}
