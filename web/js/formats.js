// The set file and the details file as the editor's forms hold them: a
// model of five sets and of the quest details, written out as text in the
// layout zelvik reads, and read back from the texts that the core's
// read-back writes (a fixed layout: every slot, every item).

import { concatBytes } from './bytes.js';

export const SLOTS = 5;
export const MAX_ITEMS = 20;

// The pieces of a set, in the order the set file gives them.
export const PIECES = [
  { key: 'torse', label: 'TORSE:', name: 'Chest', count: 5 },
  { key: 'gants', label: 'GANTS:', name: 'Arms', count: 5 },
  { key: 'taille', label: 'TAILLE:', name: 'Waist', count: 5 },
  { key: 'jambes', label: 'JAMBES:', name: 'Legs', count: 5 },
  { key: 'casque', label: 'CASQUE:', name: 'Head', count: 5 },
  { key: 'arme', label: 'ARME:', name: 'Weapon', count: 6 },
];

// The text fields of the details, the bytes a build keeps of each, and
// their keywords.
export const TEXT_FIELDS = [
  { key: 'title', keyword: 'TITLE:', name: 'Title', limit: 30 },
  { key: 'client', keyword: 'CLIENT:', name: 'Client', limit: 16 },
  { key: 'pmonstre', keyword: 'PMONSTRE:', name: 'Second monster text', limit: 16 },
  { key: 'win', keyword: 'WIN:', name: 'Win', limit: 32 },
  { key: 'fail', keyword: 'FAIL:', name: 'Fail', limit: 28 },
  { key: 'description', keyword: 'DESCRIPTION:', name: 'Description', limit: 249 },
];

export function emptySet() {
  const set = { used: false, items: [] };
  for (const p of PIECES) set[p.key] = new Array(p.count).fill(0);
  return set;
}

export function emptySets() {
  return Array.from({ length: SLOTS }, emptySet);
}

export function emptyDetails() {
  const d = { temps: 0, monstre: 0, etoiles: 0 };
  for (const f of TEXT_FIELDS) d[f.key] = new Uint8Array(0);
  return d;
}

// The set file for `sets`: the count reaches the last used slot; an unused
// slot before it is a line that is no block header, which zelvik reports
// as "No Set N" and skips.
export function formatSets(sets) {
  let count = 0;
  sets.forEach((s, i) => {
    if (s.used) count = i + 1;
  });
  let out = `${count}\n`;
  for (let i = 0; i < count; i++) {
    const s = sets[i];
    if (!s.used) {
      out += `(set ${i + 1} unused)\n`;
      continue;
    }
    out += `BEGIN SET: ${i + 1}\n`;
    for (const p of PIECES) out += `${p.label}\n${s[p.key].join(' ')}\n`;
    out += `OBJETS:\n${s.items.length}\n`;
    for (const item of s.items) out += `${item.id},${item.qty}\n`;
    if (s.items.length === 0) out += '\n';  // the line that ends the block
  }
  return out;
}

function numbers(line, count) {
  const values = line.trim().split(/\s+/).map(Number);
  if (values.length !== count || values.some(Number.isNaN)) throw new Error(`not ${count} numbers: ${line}`);
  return values;
}

// The sets of a read-back's set file: every slot, with its twenty items.
export function parseDumpSets(text) {
  const lines = text.split('\n');
  let at = 1;
  const next = () => lines[at++];
  const sets = [];
  for (let slot = 0; slot < SLOTS; slot++) {
    if (!next().startsWith('BEGIN SET:')) throw new Error(`no block ${slot + 1}`);
    const set = { used: true, items: [] };
    for (const p of PIECES) {
      if (next() !== p.label) throw new Error(`no ${p.label}`);
      set[p.key] = numbers(next(), p.count);
    }
    if (next() !== 'OBJETS:') throw new Error('no OBJETS:');
    const n = Number(next());
    for (let i = 0; i < n; i++) {
      const [id, qty] = next().split(',').map(Number);
      set.items.push({ id, qty });
    }
    if (n === 0) next();
    sets.push(set);
  }
  return sets;
}

function sameValues(a, b) {
  return a.length === b.length && a.every((v, i) => v === b[i]);
}

// What a set file wrote, from the read-backs of two builds of it, one over
// zero bytes and one over bytes of all ones: a byte that a build wrote is
// the same in both, one it left differs. A slot whose weapon was written is
// used; its items are the pairs written.
export function setsWritten(overZeros, overOnes) {
  return overZeros.map((s, i) => {
    const o = overOnes[i];
    if (!sameValues(s.arme, o.arme)) return emptySet();
    let n = 0;
    while (n < MAX_ITEMS && s.items[n].id === o.items[n].id && s.items[n].qty === o.items[n].qty) n++;
    return { ...s, used: true, items: s.items.slice(0, n) };
  });
}

const LF = 10;

function splitLines(bytes) {
  const lines = [];
  let start = 0;
  for (let i = 0; i < bytes.length; i++) {
    if (bytes[i] === LF) {
      lines.push(bytes.subarray(start, i));
      start = i + 1;
    }
  }
  lines.push(bytes.subarray(start));
  return lines;
}

const ascii = (bytes) => String.fromCharCode(...bytes);

// The details of a read-back's details file; the texts as their bytes.
export function parseDumpDetails(bytes) {
  const lines = splitLines(bytes);
  const d = emptyDetails();
  for (let at = 0; at < lines.length; at++) {
    const keyword = ascii(lines[at]);
    if (keyword === 'DESCRIPTION:') {
      const rest = bytes.subarray(lines.slice(0, at + 1).reduce((n, l) => n + l.length + 1, 0));
      d.description = rest.length > 0 && rest[rest.length - 1] === LF ? rest.slice(0, -1) : rest.slice();
      break;
    }
    const value = lines[++at];
    if (keyword === 'TEMPS:') d.temps = Number(ascii(value));
    else if (keyword === 'MONSTRE:') d.monstre = parseInt(ascii(value), 16);
    else if (keyword === 'ETOILES:') d.etoiles = Number(ascii(value));
    else {
      const field = TEXT_FIELDS.find((f) => f.keyword === keyword);
      if (!field) throw new Error(`unknown keyword ${keyword}`);
      d[field.key] = value.slice();
    }
  }
  return d;
}

const encoder = new TextEncoder();

// The details file for `details`, keyword lines each followed by its
// value; the description last, since it runs to the end of the file.
export function formatDetails(d) {
  const parts = [];
  const line = (text) => parts.push(encoder.encode(text + '\n'));
  const field = (key) => {
    parts.push(d[key]);
    parts.push(encoder.encode('\n'));
  };
  line('TITLE:');
  field('title');
  line('TEMPS:');
  line(String(d.temps));
  line('MONSTRE:');
  line((d.monstre >>> 0).toString(16));
  line('ETOILES:');
  line(String(d.etoiles));
  for (const key of ['client', 'pmonstre', 'win', 'fail']) {
    line(TEXT_FIELDS.find((f) => f.key === key).keyword);
    field(key);
  }
  line('DESCRIPTION:');
  if (d.description.length > 0) field('description');
  return concatBytes(...parts);
}
