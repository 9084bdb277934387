// The player's names for the numbers: a CSV file they keep, a header line
// "kind,number,name", then one name a line. Kinds: "monster", "item", and
// PIECE.N for the Nth value of a piece counted from 1 as the forms count
// it ("chest.3" is Chest 3). The kinds and the largest number each holds
// come from the core's field table: a piece is its field's name in lower
// case, its values' bytes bound the numbers. Nothing of a names file
// reaches the set file or the details file.

const HEADER = ['kind', 'number', 'name'];

// The kinds of a field table: kind -> {key, position (for a piece), max}.
export function nameKinds(fields) {
  const kinds = new Map();
  const max = (bytes) => 2 ** (8 * bytes) - 1;
  for (const f of fields) {
    if (f.shape === 'values') {
      for (let n = 1; n <= f.values; n++) {
        kinds.set(`${f.name.toLowerCase()}.${n}`, { key: f.key, position: n - 1, max: max(n === 1 ? f.firstValueBytes : f.valueBytes) });
      }
    } else if (f.shape === 'pairs') {
      kinds.set('item', { key: f.key, position: null, max: max(f.valueBytes) });
    } else if (f.rule === 'hexadecimal') {
      kinds.set('monster', { key: f.key, position: null, max: max(f.valueBytes) });
    }
  }
  return kinds;
}

// The kind of a value in the forms: a piece's value by its position, an
// item's number (even positions), the monster; null for any other.
export function kindOf(kinds, key, position) {
  for (const [kind, k] of kinds) {
    if (k.key !== key) continue;
    if (k.position === null) return kind === 'item' && position % 2 === 1 ? null : kind;
    if (k.position === position) return kind;
  }
  return null;
}

// One CSV line into its fields: blanks around a field trimmed, a field in
// double quotes may hold commas, and "" for a quote.
export function csvFields(line) {
  const fields = [];
  let i = 0;
  for (;;) {
    while (line[i] === ' ' || line[i] === '\t') i++;
    let value = '';
    if (line[i] === '"') {
      i++;
      for (;;) {
        const q = line.indexOf('"', i);
        if (q < 0) {
          value += line.slice(i);
          i = line.length;
          break;
        }
        value += line.slice(i, q);
        i = q + 1;
        if (line[i] === '"') {
          value += '"';
          i++;
        } else {
          break;
        }
      }
      const comma = line.indexOf(',', i);
      value += (comma < 0 ? line.slice(i) : line.slice(i, comma)).trim();
      i = comma < 0 ? line.length : comma;
    } else {
      const comma = line.indexOf(',', i);
      value = (comma < 0 ? line.slice(i) : line.slice(i, comma)).trim();
      i = comma < 0 ? line.length : comma;
    }
    fields.push(value);
    if (i >= line.length) return fields;
    i++; // the comma
  }
}

// A number in decimal or 0x hexadecimal; NaN for anything else.
export function parseNumber(text) {
  if (/^[0-9]+$/.test(text)) return Number(text);
  if (/^0[xX][0-9a-fA-F]+$/.test(text)) return parseInt(text.slice(2), 16);
  return NaN;
}

// Reads a names file's text: {names: Map kind -> Map number -> name,
// count, warnings: [{line, text}]}.
export function readNames(text, kinds) {
  const names = new Map();
  for (const kind of kinds.keys()) names.set(kind, new Map());
  const warnings = [];
  const warn = (line, message) => warnings.push({ line, text: message });
  const lines = text.replace(/^\uFEFF/, '').split(/\r?\n/);
  let count = 0;
  let header = false;
  lines.forEach((raw, i) => {
    const line = i + 1;
    const trimmed = raw.trim();
    if (trimmed === '' || trimmed.startsWith('#')) return;
    const fields = csvFields(raw);
    if (!header) {
      header = true;
      if (fields.length === 3 && fields.every((f, k) => f.toLowerCase() === HEADER[k])) return;
      warn(line, `the first line is not the header "kind,number,name"; it is read as a name`);
    }
    if (fields.length !== 3) return warn(line, `a line holds three fields, kind,number,name (found ${fields.length})`);
    const [kindText, numberText, name] = fields;
    const kind = kindText.toLowerCase();
    if (name === '') return warn(line, 'the name is empty');
    const k = kinds.get(kind);
    if (!k) return warn(line, `there is no kind "${kindText}" (monster, item, or a piece and its value, such as weapon.2)`);
    const number = parseNumber(numberText);
    if (Number.isNaN(number)) return warn(line, `"${numberText}" is not a number (decimal, or hexadecimal after 0x)`);
    if (number > k.max) return warn(line, `${numberText} does not fit a ${kind} value (at most ${k.max})`);
    const of = names.get(kind);
    if (of.has(number)) return warn(line, `${kind} ${number} already has a name ("${of.get(number)}"); this line is not read`);
    of.set(number, name);
    count++;
  });
  if (!header) warn(1, 'the file has no header "kind,number,name"');
  return { names, count, warnings };
}

// A line naming `number` of `kind`, as readNames reads it back.
export function nameLine(kind, number, name) {
  const quoted = /[",]|^\s|\s$/.test(name) ? `"${name.replace(/"/g, '""')}"` : name;
  return `${kind},${number},${quoted}`;
}

// The text with a line added (the header first when there is none).
export function addNameLine(text, kind, number, name) {
  const base = text.trim() === '' ? `${HEADER.join(',')}\n` : text.endsWith('\n') ? text : `${text}\n`;
  return `${base}${nameLine(kind, number, name)}\n`;
}

// The names of a kind that hold `typed`, case-insensitively, anywhere:
// [{number, name}] in the file's order, at most `most`, with the count of
// all. `index` from nameIndex.
export function filterNames(index, kind, typed, most = 50) {
  const list = index.get(kind) || [];
  const t = typed.trim().toLowerCase();
  const out = [];
  let count = 0;
  for (const entry of list) {
    if (t === '' || entry.lower.includes(t)) {
      count++;
      if (out.length < most) out.push(entry);
    }
  }
  return { options: out, count };
}

// Each kind's names, with their lower case made once.
export function nameIndex(names) {
  const index = new Map();
  for (const [kind, of] of names) index.set(kind, [...of].map(([number, name]) => ({ number, name, lower: name.toLowerCase() })));
  return index;
}
