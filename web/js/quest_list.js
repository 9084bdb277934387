// A folder of quest files at a glance: each file read back by the core
// under every game (the game check the page makes of any quest), and
// listed with its game, title, monster, stars and size, or with why it is
// no quest of either game. Only the head a quest of the largest game needs
// is read of each file, so that a folder of large files takes little
// memory. The list is sorted by any column, and kept between visits as
// its files' names only: a page cannot open a file again by itself.

import { fits, gameFor, sizeText } from './game_check.js';

export const LIST_KEY = 'zelvik-editor-quest-list';
// The details each file is listed with, by their keys in the core's table.
export const LIST_FIELDS = { title: 'title', monster: 'monstre', stars: 'etoiles' };
export const COLUMNS = ['name', 'game', 'title', 'monster', 'stars', 'size'];
// How many files are read at once: the heads of a batch are in memory
// together, the rest not yet.
const BATCH = 64;

// The bytes of `file` (a File or Blob) a reading needs: its first `size`.
export async function headOf(file, size) {
  try {
    return new Uint8Array(await (file.size <= size ? file : file.slice(0, size)).arrayBuffer());
  } catch {
    return null;
  }
}

// Why a file is no quest of either game, from the core's readings of it.
function whyNot(info, size, results) {
  const readable = results.findIndex((r) => r && r.ok);
  if (readable < 0) {
    const least = Math.min(...info.games.map((g) => g.questSize));
    if (size < least) {
      return `${sizeText(size)}: shorter than a quest of either game (${info.games.map((g) => `${g.name} ${sizeText(g.questSize)}`).join(', ')})`;
    }
    return `not read as a quest of either game: ${results[0].message.trim()}`;
  }
  const said = info.games.map((g) => {
    const r = results[g.id];
    if (!r.ok) return `as ${g.name}, ${r.message.trim()}`;
    const first = r.warnings && r.warnings.length ? r.warnings[0].text : 'a warning';
    return `as ${g.name}, ${first}${r.warningCount > 1 ? ` (and ${(r.warningCount - 1).toLocaleString('en')} more)` : ''}`;
  });
  return `does not look like a quest of either game: read ${said.join('; read ')}`;
}

// One file as the list shows it. `file`: {name, size, blob}; `game`: the
// game chosen, which a file fitting both is listed under; `nameOf(key,
// position, text)`: the player's name of a value, or ''.
export async function listEntry(core, info, game, file, nameOf = () => '') {
  const entry = { name: file.name, size: file.size, file: file.blob, game: -1, title: '', monster: '', monsterName: '', stars: '', why: '' };
  const head = await headOf(file.blob, Math.max(...info.games.map((g) => g.questSize)));
  if (head === null) return { ...entry, why: 'cannot be read' };
  const results = [];
  await Promise.all(info.games.map(async (g) => {
    results[g.id] = await core.decode(g.id, head.subarray(0, Math.min(head.length, g.questSize)), file.name);
  }));
  const g = gameFor(game, results);
  if (!fits(results[g])) return { ...entry, why: whyNot(info, file.size, results) };
  const details = { details: results[g].details };
  const text = async (key) => {
    const v = await core.getValue(details, key, 0, 0);
    return v.ok ? v.value.text : '';
  };
  const [title, monster, stars] = await Promise.all([text(LIST_FIELDS.title), text(LIST_FIELDS.monster), text(LIST_FIELDS.stars)]);
  return { ...entry, game: g, title, monster, monsterName: nameOf(LIST_FIELDS.monster, 0, monster), stars };
}

// Every file listed, a batch at a time, in the order given; `each(done)`
// is told as each batch is listed.
export async function listFiles(core, info, game, files, nameOf, each = () => {}) {
  const entries = [];
  for (let i = 0; i < files.length; i += BATCH) {
    entries.push(...await Promise.all(files.slice(i, i + BATCH).map((f) => listEntry(core, info, game, f, nameOf))));
    each(entries.length);
  }
  return entries;
}

// The entries sorted by a column: numbers as numbers, texts in the
// player's order, a file that is no quest after every quest by game.
export function sortEntries(entries, column, descending = false) {
  const collator = new Intl.Collator('en', { numeric: true, sensitivity: 'base' });
  const key = (e) => {
    if (column === 'size') return e.size;
    if (column === 'stars') return e.stars === '' ? -1 : Number(e.stars);
    if (column === 'game') return e.game < 0 ? Infinity : e.game;
    return column === 'monster' ? (e.monsterName || e.monster) : e[column];
  };
  const order = (a, b) => {
    const x = key(a);
    const y = key(b);
    const c = typeof x === 'number' && typeof y === 'number' ? x - y : collator.compare(String(x), String(y));
    return c || collator.compare(a.name, b.name);
  };
  const sorted = [...entries].sort(order);
  return descending ? sorted.reverse() : sorted;
}

// The names kept for the next visit; a storage that refuses keeps nothing.
export function keepNames(storage, names) {
  try {
    if (names.length === 0) storage.removeItem(LIST_KEY);
    else storage.setItem(LIST_KEY, JSON.stringify(names));
  } catch {
    // full, or refused: the list is not kept
  }
}

export function keptNames(storage) {
  try {
    const names = JSON.parse(storage.getItem(LIST_KEY) || '[]');
    return Array.isArray(names) ? names.filter((n) => typeof n === 'string') : [];
  } catch {
    return [];
  }
}
