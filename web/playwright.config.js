// End-to-end tests of the editor in Debian's Chromium, headless, driving
// the page opened from file:// as a player opens it.
import { defineConfig } from '@playwright/test';
import { accessSync, constants } from 'node:fs';
import { delimiter, join } from 'node:path';

// Chromium as the machine has it: CHROMIUM, or the first on PATH.
function findChromium() {
  if (process.env.CHROMIUM) return process.env.CHROMIUM;
  for (const dir of (process.env.PATH || '').split(delimiter)) {
    for (const name of ['chromium', 'chromium-browser']) {
      try {
        accessSync(join(dir, name), constants.X_OK);
        return join(dir, name);
      } catch {
        // not here
      }
    }
  }
  throw new Error('Chromium is not installed (Debian: apt-get install chromium), or set CHROMIUM');
}

export default defineConfig({
  testDir: './e2e',
  testMatch: '**/*.e2e.js',
  timeout: 60000,
  workers: 2,
  reporter: [['line']],
  use: {
    browserName: 'chromium',
    acceptDownloads: true,
    launchOptions: {
      executablePath: findChromium(),
      // Chromium names a download by the locale's character set: without a
      // UTF-8 locale (env -i, a bare CI runner) "Quête.pat" becomes
      // "download". The tests run in one locale wherever they start.
      env: { ...process.env, LANG: 'C.UTF-8', LC_ALL: 'C.UTF-8' },
      args: ['--disable-gpu', '--disable-quic', '--no-first-run', '--disable-background-networking',
        '--disable-component-update', '--disable-sync'],
    },
  },
});
