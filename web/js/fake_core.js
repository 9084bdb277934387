// A stand-in for the core's binding in the page's unit tests: the same
// calls and the same shapes of results, over a made-up text format (JSON)
// and made-up messages, so that a test sees which calls the page makes and
// what it does with their results. Each call answers after a turn of the
// event loop, as the worker does. `calls` records every call.

const enc = new TextEncoder();
const dec = new TextDecoder();

const FIELDS = [
  { key: 'torse', name: 'Chest', source: 'sets', rule: 'decimal', shape: 'values', values: 5, valueBytes: 2, firstValueBytes: 2, places: 1 },
  { key: 'arme', name: 'Weapon', source: 'sets', rule: 'decimal', shape: 'values', values: 6, valueBytes: 2, firstValueBytes: 1, places: 1 },
  { key: 'objets', name: 'Items', source: 'sets', rule: 'decimal', shape: 'pairs', values: 20, valueBytes: 2, firstValueBytes: 2, places: 1 },
  { key: 'title', name: 'Title', source: 'details', rule: 'line', shape: 'single', values: 1, textLimit: [30, 30], storedBytes: [32, 32] },
  { key: 'etoiles', name: 'Stars', source: 'details', rule: 'decimal', shape: 'single', values: 1, valueBytes: 1, firstValueBytes: 1, places: 1 },
].map((f) => ({ textLimit: [0, 0], storedBytes: [0, 0], keyword: `${f.key.toUpperCase()}:`, ...f }));

function blankSets() {
  const slot = () => ({ torse: [0, 0, 0, 0, 0], arme: [0, 0, 0, 0, 0, 0], objets: [] });
  return { found: [false, false, false, false, false], slots: [slot(), slot(), slot(), slot(), slot()] };
}

const blankDetails = () => ({ written: 0, title: new Uint8Array(32), etoiles: 0 });

// The text format: JSON, texts as arrays of bytes; a line "warn N" before
// it gives N warnings, "many" a failed read.
function readText(bytes, name, key, revive) {
  const text = dec.decode(bytes);
  const warn = /^warn (\d+)\n/.exec(text);
  const n = warn ? Number(warn[1]) : 0;
  const warnings = Array.from({ length: Math.min(n, 1000) }, (_, i) => ({ line: i + 1, text: `w${i + 1}` }));
  const lines = warnings.slice(0, 3).map((w) => `${name}:${w.line}: warning: ${w.text}\n`);
  if (n > 3) lines.push(`${name}: ${n - 3} more\n`);
  const base = { lines, warnings, warningCount: n, skipped: [] };
  if (text.includes('many')) return { status: 'TOO_MANY_SETS', ok: false, message: 'too many\n', ...base };
  try {
    return { status: 'OK', ok: true, message: '', [key]: revive(JSON.parse(text.slice(warn ? warn[0].length : 0))), ...base };
  } catch {
    return { status: 'OK', ok: true, message: '', [key]: key === 'sets' ? blankSets() : blankDetails(), ...base };
  }
}

// The core's rules of what a build keeps of the template's item pairs,
// over the fake's plain records (a template's slot may hold any number).
const zeroPair = (p) => !p || (p.id === 0 && p.qty === 0);
const templateEnd = (t, slot) => {
  const items = t ? t.slots[slot].objets : [];
  let end = items.length;
  while (end > 0 && zeroPair(items[end - 1])) end--;
  return end;
};
const keptOf = (sets, t, slot) => {
  const from = sets.slots[slot].objets.length;
  const end = Math.max(from, templateEnd(t, slot));
  return { from, end, pairs: t ? t.slots[slot].objets.slice(from, end).map((p, i) => ({ place: from + i, ...p })) : [] };
};
const unusedSlots = (found) => found.map((f, slot) => (!f && slot < found.lastIndexOf(true) ? slot : -1)).filter((s) => s >= 0);

const reviveDetails = (d) => ({ ...d, title: Uint8Array.from(d.title) });
const writeJson = (v) => enc.encode(JSON.stringify(v, (k, x) => (x instanceof Uint8Array ? Array.from(x) : x)));

export function fakeCore({ delay = 0 } = {}) {
  const calls = [];
  const later = (name, args, answer) => {
    calls.push({ name, args: structuredClone(args) });
    return new Promise((resolve) => setTimeout(() => resolve(structuredClone(answer())), delay));
  };
  const info = {
    games: [
      { id: 0, option: '3', name: 'Game3', banner: '== Game3 ==\n', questSize: 16 },
      { id: 1, option: 'U', name: 'GameU', banner: '== GameU ==\n', questSize: 24 },
    ],
    fields: FIELDS,
    slots: 5,
    maxItems: 20,
    blank: { sets: blankSets(), details: blankDetails() },
  };
  const field = (key) => FIELDS.find((f) => f.key === key);
  const valueOf = (records, key, slot, position) => {
    const f = field(key);
    if (f.source === 'details') return records.details[key];
    const v = records.sets.slots[slot][key];
    return f.shape === 'pairs' ? v[position >> 1][position & 1 ? 'qty' : 'id'] : v[position];
  };
  const shown = (f, v) => (f.rule === 'line' ? { text: dec.decode(v).replace(/\0+$/, ''), typedBytes: v.length } : { text: String(v), number: true, whole: true, value: v, stored: v & 0xffff });
  const core = {
    calls,
    info: () => later('info', [], () => info),
    readSets: (bytes, name) => later('readSets', [bytes, name], () => readText(bytes, name, 'sets', (x) => x)),
    readDetails: (bytes, name) => later('readDetails', [bytes, name], () => readText(bytes, name, 'details', reviveDetails)),
    writeSets: (sets, name) => later('writeSets', [sets, name], () => ({ status: 'OK', ok: true, message: '', text: writeJson(sets), lines: [], warnings: [], warningCount: 0, unusedSlots: unusedSlots(sets.found) })),
    keptItems: (sets, t) => later('keptItems', [sets, t], () => ({ status: 'OK', ok: true, slots: sets.slots.map((_, slot) => keptOf(sets, t, slot)) })),
    removeItem: (sets, slot, index, t) => later('removeItem', [sets, slot, index, t], () => {
      const items = structuredClone(sets.slots[slot].objets);
      const last = items.length - 1;
      items.splice(index, 1);
      if (t && !zeroPair(t.slots[slot].objets[last])) items.push({ id: 0, qty: 0 });
      return { status: 'OK', ok: true, items };
    }),
    zeroKeptItems: (sets, slot, t) => later('zeroKeptItems', [sets, slot, t], () => {
      const items = structuredClone(sets.slots[slot].objets);
      const end = Math.min(t ? templateEnd(t, slot) : 20, 20);
      while (items.length < end) items.push({ id: 0, qty: 0 });
      return { status: 'OK', ok: true, items };
    }),
    writeDetails: (details, name) => later('writeDetails', [details, name], () => ({ status: 'OK', ok: true, message: '', text: writeJson(details), lines: [], warnings: [], warningCount: 0 })),
    decode: (game, bytes, name) => later('decode', [game, bytes, name], () => (bytes.length < info.games[game].questSize
      ? { status: 'QUEST_TOO_SHORT', ok: false, message: `${name} short for ${info.games[game].name}\n`, lines: [], warnings: [], warningCount: 0 }
      : { status: 'OK', ok: true, message: '', sets: { ...blankSets(), found: [true, false, false, false, false] }, details: { ...blankDetails(), etoiles: bytes[0] }, lines: [`${name}: warning: read as ${info.games[game].name}\n`], warnings: [], warningCount: 0 })),
    // The one reading: decode's records (items cut where a template's
    // pairs and the quest's are zero), the texts in the made-up format, and
    // a warning "TEMPS: ..." when the stars are above 9.
    readQuest: (game, bytes, template, name) => later('readQuest', [game, bytes, template, name], () => {
      if (!(bytes instanceof Uint8Array)) return { status: 'BAD_CALL', ok: false, message: 'bad call\n', lines: [], warnings: [], warningCount: 0, skipped: [] };
      if (bytes.length < info.games[game].questSize) {
        return { status: 'QUEST_TOO_SHORT', ok: false, message: `${name} short for ${info.games[game].name}\n`, lines: [], warnings: [], warningCount: 0, skipped: [] };
      }
      const sets = { ...blankSets(), found: [true, true, true, true, true] };
      for (const slot of sets.slots) slot.objets = template ? [] : Array.from({ length: 20 }, () => ({ id: 0, qty: 0 }));
      const details = { ...blankDetails(), etoiles: bytes[0] };
      const warnings = bytes[0] > 9 ? [{ line: 0, text: `TEMPS: stars ${bytes[0]} as ${info.games[game].name}` }] : [];
      return {
        status: 'OK', ok: true, message: '', english: '', records: { sets, details }, sets: writeJson(sets), details: writeJson(details),
        lines: warnings.map((w) => `${name}: warning: ${w.text}\n`), warnings, warningCount: warnings.length, skipped: [],
      };
    }),
    // The texts of records; a title longer than 16 bytes is what the
    // made-up texts cannot give: they keep 16.
    textsOf: (game, records, template, name) => later('textsOf', [game, records, template, name], () => {
      const given = structuredClone(records);
      const differences = [];
      const title = records.details.title;
      if (title && title.length > 16 && title.subarray(16).some((b) => b !== 0)) {
        given.details.title = new Uint8Array(title.length);
        given.details.title.set(title.subarray(0, 16));
        differences.push({ key: 'title', name: 'Title', slot: 0, position: 0, quest: shown(field('title'), title), text: shown(field('title'), given.details.title) });
      }
      const warnings = differences.map((d) => ({ line: 0, text: `TITLE: cut to 16 as ${info.games[game].name}` }));
      return {
        status: 'OK', ok: true, message: '', english: '', sets: writeJson(given.sets), details: writeJson(given.details), given, differences,
        lines: warnings.map((w) => `${name}: warning: ${w.text}\n`), warnings, warningCount: warnings.length, skipped: [],
      };
    }),
    setValue: (records, key, slot, position, typed) => later('setValue', [records, key, slot, position, typed], () => {
      const f = field(key);
      const r = structuredClone(records);
      if (f.rule === 'line') {
        const b = enc.encode(typed);
        const t = new Uint8Array(32);
        t.set(b.subarray(0, 30));
        r.details[key] = t;
        return { status: 'OK', ok: true, records: r, value: { typedBytes: b.length, keptBytes: Math.min(b.length, 30), splitsCharacter: false, read: 'TEXT', typed } };
      }
      const number = /^\s*[-+]?\d+/.test(typed);
      const v = number ? parseInt(typed, 10) : 0;
      const whole = /^\s*[-+]?\d+\s*$/.test(typed);
      if (f.source === 'details') r.details[key] = v;
      else if (f.shape === 'pairs') r.sets.slots[slot][key][position >> 1][position & 1 ? 'qty' : 'id'] = v;
      else r.sets.slots[slot][key][position] = v;
      const read = whole ? 'NUMBER' : number ? 'NUMBER_THEN_TEXT' : 'NOT_A_NUMBER';
      return { status: 'OK', ok: true, records: r, value: { number, whole, value: v, stored: v & 0xffff, read, typed } };
    }),
    getValue: (records, key, slot, position) => later('getValue', [records, key, slot, position], () => (field(key)
      ? { status: 'OK', ok: true, value: shown(field(key), valueOf(records, key, slot, position)) }
      : { status: 'BAD_CALL', ok: false, message: 'bad call\n' })),
    // The other records' value at that place, as it is stored there.
    takeValue: (records, from, key, slot, position) => later('takeValue', [records, from, key, slot, position], () => {
      const f = field(key);
      const r = structuredClone(records);
      const v = structuredClone(valueOf(from, key, slot, position));
      if (f.source === 'details') r.details[key] = v;
      else if (f.shape === 'pairs') r.sets.slots[slot][key][position >> 1][position & 1 ? 'qty' : 'id'] = v;
      else r.sets.slots[slot][key][position] = v;
      return { status: 'OK', ok: true, records: r, value: shown(f, v) };
    }),
    formValues: (records) => later('formValues', [records], () => ({
      status: 'OK',
      ok: true,
      sets: records.sets.slots.map((s, slot) => Object.fromEntries(FIELDS.filter((f) => f.source === 'sets').map((f) => [f.key,
        f.shape === 'pairs' ? s[f.key].map((_, i) => [0, 1].map((j) => shown(f, valueOf(records, f.key, slot, 2 * i + j)))) : s[f.key].map((v) => shown(f, v))]))),
      details: Object.fromEntries(FIELDS.filter((f) => f.source === 'details').map((f) => [f.key, shown(f, records.details[f.key])])),
    })),
    build: (game, template, records, name) => later('build', [game, template, records, name], () => {
      const quest = new Uint8Array(Math.max(template.length, info.games[game].questSize));
      quest.set(template);
      quest[0] = records.details.etoiles;
      return { status: 'OK', ok: true, message: 'Built\n', quest };
    }),
    message: (status, game, path) => later('message', [status, game, path], () => ({ status, ok: status === 'OK', message: `${status} ${path}\n` })),
  };
  return core;
}
