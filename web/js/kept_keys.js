// The field keys of work kept by an earlier version of the page. The keys
// were once the format's French words ("torse", "etoiles"); work kept under
// them between visits (values typed but not yet taken, the history's
// steps) is read into today's keys, so that nothing kept is lost.

const RENAMED = Object.freeze({
  torse: 'chest',
  gants: 'arms',
  taille: 'waist',
  jambes: 'legs',
  casque: 'head',
  arme: 'weapon',
  objets: 'items',
  temps: 'time',
  monstre: 'monster',
  pmonstre: 'second_monster',
  etoiles: 'stars',
});

const isObject = (x) => x !== null && typeof x === 'object' && !Array.isArray(x) && !ArrayBuffer.isView(x);

// Today's key for a key kept; any other key as it is.
export function currentKey(key) {
  return Object.hasOwn(RENAMED, key) ? RENAMED[key] : key;
}

// A copy of one record (a set slot or the details) with its old keys
// renamed; a value kept under today's key wins over one under the old.
function renamedRecord(record) {
  if (!isObject(record)) return record;
  const out = {};
  for (const [key, value] of Object.entries(record)) {
    const now = currentKey(key);
    if (now !== key && Object.hasOwn(record, now)) continue;
    out[now] = value;
  }
  return out;
}

// Records as kept ({sets: {found, slots}, details}) under today's keys.
export function renamedRecords(records) {
  if (!isObject(records)) return records;
  const out = { ...records };
  if (isObject(records.sets)) {
    out.sets = { ...records.sets };
    if (Array.isArray(records.sets.slots)) out.sets.slots = records.sets.slots.map(renamedRecord);
  }
  if (isObject(records.details)) out.details = renamedRecord(records.details);
  return out;
}

// A step's work as kept: its records, and the records its texts' last
// readings gave, under today's keys.
export function renamedWork(work) {
  if (!isObject(work)) return work;
  const out = { ...work, records: renamedRecords(work.records) };
  if (isObject(work.texts)) {
    out.texts = { ...work.texts };
    for (const which of ['sets', 'details']) {
      const text = work.texts[which];
      if (isObject(text) && isObject(text.read)) {
        const read = { ...text.read };
        if (which === 'sets' && isObject(read.sets)) read.sets = renamedRecords({ sets: read.sets }).sets;
        if (which === 'details' && isObject(read.details)) read.details = renamedRecord(read.details);
        out.texts[which] = { ...text, read };
      }
    }
  }
  return out;
}
