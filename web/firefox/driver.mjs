// What the Firefox end-to-end tests share: Debian's firefox-esr (FIREFOX,
// default /usr/bin/firefox-esr) driven by puppeteer-core over WebDriver
// BiDi, with a profile in a scratch HOME; the editor file copied alone into
// an empty folder and opened from file://, each test in a browser context
// of its own (its own storage), driven through accessible names only;
// every download caught where Firefox saves it (none needs to be read in
// the page instead). Chromium is driven the same way where a test asks
// for both browsers. Every
// console message, page error and request past the page is recorded, and a
// test's close fails on any. The synthetic templates and the native zelvik
// to compare with are the Chromium tests' own (../e2e/helpers.js).
import puppeteer from 'puppeteer-core';
import { copyFileSync, mkdirSync, mkdtempSync, readFileSync, readdirSync, rmSync, unlinkSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { basename, join } from 'node:path';
import { pathToFileURL } from 'node:url';
import { after, before } from 'node:test';
import assert from 'node:assert/strict';
import { editor } from '../e2e/helpers.js';

export const firefox = process.env.FIREFOX || '/usr/bin/firefox-esr';
export const chromium = process.env.CHROMIUM || '/usr/bin/chromium';
const axeSource = readFileSync(new URL('../node_modules/axe-core/axe.min.js', import.meta.url), 'utf8');

// A browser of its own: a scratch HOME (a clean profile), downloads saved
// without a question into a folder of their own; `dark` asks pages for the
// dark colour scheme.
export async function launch({ browser = 'firefox', dark = false } = {}) {
  const scratch = mkdtempSync(join(tmpdir(), `zelvik-${browser}-`));
  const downloads = join(scratch, 'downloads');
  mkdirSync(downloads);
  const env = { ...process.env, HOME: scratch, TMPDIR: scratch, LANG: 'C.UTF-8', LC_ALL: 'C.UTF-8' };
  const b = browser === 'firefox'
    ? await puppeteer.launch({
      browser: 'firefox', executablePath: firefox, headless: true, env,
      extraPrefsFirefox: {
        'browser.download.dir': downloads,
        'browser.download.folderList': 2,
        'browser.download.useDownloadDir': true,
        'browser.download.always_ask_before_handling_new_types': false,
        'browser.download.alwaysOpenPanel': false,
        // 0 dark, 1 light: what the page's prefers-color-scheme sees.
        'layout.css.prefers-color-scheme.content-override': dark ? 0 : 1,
      },
    })
    : await puppeteer.launch({
      browser: 'chrome', executablePath: chromium, headless: true, env,
      args: ['--no-sandbox', '--disable-gpu', '--no-first-run', '--disable-background-networking', '--disable-component-update', '--disable-sync'],
    });
  return {
    name: browser, browser: b, downloads,
    // Chromium is told per context where to save.
    contextOptions: browser === 'firefox' ? {} : { downloadBehavior: { policy: 'allow', downloadPath: downloads } },
    close: async () => {
      await b.close();
      rmSync(scratch, { recursive: true, force: true });
    },
  };
}

// One Firefox for the tests of a file, and the editor copied alone into an
// empty folder; `session.open()` opens the editor in a new context.
export function firefoxSuite(options = {}) {
  const session = { folder: '', run: null };
  before(async () => {
    session.folder = mkdtempSync(join(tmpdir(), 'zelvik-editor-'));
    copyFileSync(editor, join(session.folder, 'zelvik-editor.html'));
    session.run = await launch(options);
  });
  after(async () => {
    await session.run?.close();
    rmSync(session.folder, { recursive: true, force: true });
  });
  session.open = () => openEditor(session.run, session.folder);
  return session;
}

// Requests a page may make: its own file, and its core's worker made in
// memory. Firefox's own style for lists draws their bullets with a font
// at a data: address (html.css, -moz-bullet-font), which Firefox loads
// itself; a font the page asked for would be refused by its policy, and
// the refusal is a page error.
const allowed = (url, own) => url === own || url.startsWith('blob:') || url.startsWith('data:font/');

// The editor opened in a new context of `run`'s browser, once its core has
// answered (body[data-ready]).
export async function openEditor(run, folder) {
  const context = await run.browser.createBrowserContext(run.contextOptions);
  const page = await context.newPage();
  const url = pathToFileURL(join(folder, 'zelvik-editor.html')).href;
  const seen = { console: [], errors: [], requests: [] };
  page.on('console', (m) => seen.console.push(`${m.type()}: ${m.text()}`));
  page.on('pageerror', (e) => seen.errors.push(String(e && e.message ? e.message : e)));
  page.on('request', (r) => {
    if (!allowed(r.url(), url)) seen.requests.push(r.url().slice(0, 120));
  });
  // Firefox says when a download ends and where it saved it (WebDriver
  // BiDi's browsingContext.downloadEnd, which puppeteer-core does not wrap:
  // asked for on its session). Before that, the file is a placeholder.
  const ended = [];
  if (run.name === 'firefox') {
    const context = page.mainFrame().browsingContext;
    await context.subscribe(['browsingContext.downloadEnd']);
    context.userContext.browser.session.on('browsingContext.downloadEnd', (e) => {
      if (e.context === context.id) ended.push(e);
    });
  }
  await page.setViewport({ width: 1280, height: 900 });
  await page.goto(url);
  await page.waitForSelector('body[data-ready=true]');
  const editorPage = {
    page, url, seen, downloads: run.downloads, uploads: [], ended, firefox: run.name === 'firefox',
    // Fails on any console message, page error or request past the page,
    // then closes the context.
    close: async () => {
      await context.close();
      for (const dir of editorPage.uploads) rmSync(dir, { recursive: true, force: true });
      assert.deepEqual({ console: seen.console, errors: seen.errors, requests: seen.requests }, { console: [], errors: [], requests: [] });
    },
  };
  return editorPage;
}

export async function reload(ed) {
  await ed.page.reload();
  await ed.page.waitForSelector('body[data-ready=true]');
}

// Waits until `get()` gives `want` (deeply equal, or matched when `want`
// is a RegExp, or accepted when it is a function); fails with the last
// value seen after `timeout` ms.
export async function until(get, want, what = '', timeout = 15000) {
  const test = want instanceof RegExp ? (v) => want.test(v) : typeof want === 'function' ? want : (v) => {
    try {
      assert.deepEqual(v, want);
      return true;
    } catch {
      return false;
    }
  };
  const end = Date.now() + timeout;
  let last;
  for (;;) {
    try {
      last = await get();
      if (test(last)) return last;
    } catch (error) {
      last = error;
    }
    if (Date.now() > end) {
      const wanted = want instanceof RegExp ? String(want) : typeof want === 'function' ? 'a condition' : JSON.stringify(want);
      assert.fail(`${what}: waited for ${wanted}, last ${last instanceof Error ? last.message : JSON.stringify(last)}`);
    }
    await new Promise((r) => setTimeout(r, 50));
  }
}

// The elements of `scope` (a page or an element) of `role` (any role when
// null) whose accessible name is `name` (a string, exactly, or a RegExp),
// found in the page as Playwright's getByRole and getByLabel find them:
// the name from aria-labelledby, aria-label, the field's labels, a
// fieldset's legend, or the content of a button, an option, a heading, a
// row or a cell; hidden elements left out. (Firefox's own accessibility
// tree gives the same, at seconds a query: see names_test.mjs.)
function findNamed(scope, role, name, nameFlags, labelled) {
  const collapse = (t) => t.replace(/\s+/g, ' ').trim();
  const hidden = (e) => e.closest('[aria-hidden=true], [hidden]') !== null || e.getClientRects().length === 0 || getComputedStyle(e).visibility === 'hidden';
  const contentOf = (e) => {
    let t = '';
    for (const n of e.childNodes) {
      if (n.nodeType === Node.TEXT_NODE) t += n.textContent;
      else if (n.nodeType === Node.ELEMENT_NODE && n.getAttribute('aria-hidden') !== 'true' && getComputedStyle(n).display !== 'none') {
        t += n.matches('input, textarea, select') ? '' : ` ${contentOf(n)} `;
      }
    }
    return t;
  };
  const implicit = (e) => {
    const tag = e.tagName.toLowerCase();
    const type = (e.getAttribute('type') || 'text').toLowerCase();
    if (tag === 'button' || (tag === 'input' && ['button', 'submit', 'reset'].includes(type))) return 'button';
    if (tag === 'input' && type === 'checkbox') return 'checkbox';
    if (tag === 'input' && type === 'radio') return 'radio';
    if (tag === 'input' && type === 'file') return 'file';
    if (tag === 'input') return e.hasAttribute('list') ? 'combobox' : 'textbox';
    if (tag === 'textarea') return 'textbox';
    if (tag === 'select') return e.multiple || e.size > 1 ? 'listbox' : 'combobox';
    if (tag === 'fieldset') return 'group';
    if (tag === 'section') return e.hasAttribute('aria-label') || e.hasAttribute('aria-labelledby') ? 'region' : null;
    if (/^h[1-6]$/.test(tag)) return 'heading';
    if (tag === 'a' && e.hasAttribute('href')) return 'link';
    return { ul: 'list', ol: 'list', li: 'listitem', table: 'table', tr: 'row', th: 'columnheader', td: 'cell', option: 'option', dd: 'definition', dt: 'term' }[tag] || null;
  };
  const roleOf = (e) => (e.getAttribute('role') || '').trim().split(/\s+/)[0] || implicit(e);
  const nameOf = (e) => {
    const by = e.getAttribute('aria-labelledby');
    if (by) return collapse(by.split(/\s+/).map((id) => { const r = document.getElementById(id); return r ? contentOf(r) : ''; }).join(' '));
    const label = e.getAttribute('aria-label');
    if (label && label.trim()) return collapse(label);
    if (e.labels && e.labels.length) return collapse([...e.labels].map(contentOf).join(' '));
    if (e.tagName === 'FIELDSET') {
      const legend = e.querySelector(':scope > legend');
      return legend ? collapse(contentOf(legend)) : '';
    }
    if (e.tagName === 'INPUT' && ['button', 'submit', 'reset'].includes(e.type)) return collapse(e.value);
    if (['button', 'option', 'heading', 'row', 'cell', 'columnheader', 'link', 'listitem', 'definition', 'term', 'tab', 'menuitem'].includes(roleOf(e))) return collapse(contentOf(e));
    return collapse(e.getAttribute('title') || '');
  };
  const wanted = nameFlags === null ? (n) => n === name : ((re) => (n) => re.test(n))(new RegExp(name, nameFlags));
  const found = [];
  for (const e of (scope || document).querySelectorAll('*')) {
    const r = roleOf(e);
    if (labelled ? !['textbox', 'checkbox', 'radio', 'combobox', 'listbox', 'file'].includes(r) : r !== role && role !== null) continue;
    if (r !== 'file' && hidden(e)) continue;
    if (wanted(nameOf(e))) found.push(e);
  }
  return found;
}

// A scope is a page, an element, or a function giving one, asked again at
// each try (an element that the page makes anew is found again).
async function named(scope, role, name, labelled = false) {
  if (typeof scope === 'function') scope = await scope();
  const page = scope.frame ? scope.frame.page() : scope;
  const [source, flags] = name instanceof RegExp ? [name.source, name.flags] : [name, null];
  const list = await page.evaluateHandle(findNamed, scope.frame ? scope : null, role, source, flags, labelled);
  const props = await list.getProperties();
  const handles = [];
  for (const [key, h] of props) if (/^\d+$/.test(key)) handles[Number(key)] = h.asElement();
  return handles;
}

// The one element of `role` named `name` in `scope`; waits for it.
export async function byRole(scope, role, name, timeout = 15000) {
  return until(async () => {
    const found = await named(scope, role, name);
    if (found.length !== 1) throw new Error(`${found.length} ${role} elements named "${name}"`);
    return found[0];
  }, () => true, `the ${role} "${name}"`, timeout);
}

export const allByRole = (scope, role, name = /.*/) => named(scope, role, name);

// The one form field (input, select, textarea, file picker) named `name`.
export async function byLabel(scope, name, timeout = 15000) {
  return until(async () => {
    const found = await named(scope, null, name, true);
    if (found.length !== 1) throw new Error(`${found.length} fields named "${name}"`);
    return found[0];
  }, () => true, `the field "${name}"`, timeout);
}

export const value = (h) => h.evaluate((e) => e.value);
export const text = (h) => h.evaluate((e) => e.textContent);

// The field's accessible description: the texts its aria-describedby names.
export const description = (h) => h.evaluate((e) => (e.getAttribute('aria-describedby') || '').split(/\s+/).filter(Boolean)
  .map((id) => document.getElementById(id)?.textContent.trim() ?? '').join(' ').trim());

// Typed as a player types it: the field's text selected and typed over
// (deleted, for an empty text).
export async function fill(scope, name, typed) {
  const field = await byLabel(scope, name);
  await field.focus();
  await field.evaluate((e) => e.select());
  const page = field.frame.page();
  if (typed === '') await page.keyboard.press('Delete');
  else await page.keyboard.type(typed);
  return field;
}

// The option of a select chosen by its text.
export async function selectOption(scope, name, optionText) {
  const field = await byLabel(scope, name);
  const optionValue = await field.evaluate((e, t) => [...e.options].find((o) => o.textContent === t)?.value, optionText);
  assert.notEqual(optionValue, undefined, `${name} has no option ${optionText}`);
  await field.select(optionValue);
}

// A checkbox named `name` clicked until it is `checked`.
export async function check(scope, name, checked = true) {
  const box = await byLabel(scope, name);
  if ((await box.evaluate((e) => e.checked)) !== checked) await box.click();
  await until(async () => (await byLabel(scope, name)).evaluate((e) => e.checked), checked, `${name} ${checked ? 'checked' : 'not checked'}`);
}

export async function click(scope, role, name) {
  await (await byRole(scope, role, name)).click();
}

// A file of these bytes chosen in the picker named `label`.
export async function choose(ed, label, name, bytes) {
  const dir = mkdtempSync(join(tmpdir(), 'zelvik-upload-'));
  ed.uploads.push(dir);
  writeFileSync(join(dir, name), bytes);
  await (await byLabel(ed.page, label)).uploadFile(join(dir, name));
}

// The file the page downloads while `action` runs, as the browser saves
// it: its name and bytes (and it is taken away, so that the next one of
// the same name keeps its name). Firefox says where it saved it; Chromium
// saves under a temporary name and gives the file its name once complete.
export async function download(ed, action) {
  const before = new Set(readdirSync(ed.downloads));
  const count = ed.ended.length;
  await action();
  let path;
  if (ed.firefox) {
    const end = await until(() => ed.ended[count] ?? null, (e) => e !== null, 'the download\'s end');
    assert.equal(end.status, 'complete');
    path = end.filepath;
  } else {
    const name = await until(() => readdirSync(ed.downloads).find((n) => !before.has(n) && !n.endsWith('.crdownload')) ?? null, (n) => n !== null, 'a download');
    path = join(ed.downloads, name);
  }
  const bytes = readFileSync(path);
  unlinkSync(path);
  return { name: basename(path), bytes };
}

export const build = (ed) => download(ed, () => click(ed.page, 'button', 'Build'));
export const save = (ed, button) => download(ed, () => click(ed.page, 'button', button));

export const transcript = (ed) => ed.page.$eval('#transcript', (e) => e.textContent);
export const statusText = (ed) => ed.page.$eval('[role=status]', (e) => e.textContent);

// The messages of the last run, exactly as zelvik prints them.
export const expectMessages = (ed, want, what = 'the messages') => until(() => transcript(ed), want, what);

// axe-core run in the page as it stands: its violations, one line each.
export async function axe(page) {
  if (!(await page.evaluate(() => typeof globalThis.axe === 'object'))) await page.evaluate(axeSource);
  const results = await page.evaluate(async () => {
    const r = await globalThis.axe.run(document);
    return r.violations.map((v) => `${v.id}: ${v.nodes.map((n) => n.target.join(' ')).join(', ')}`);
  });
  return results;
}
