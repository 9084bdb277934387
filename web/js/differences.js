// The values that differ between two quests, field by field, in the order
// of the forms (the details, then each set's pieces and items), each named
// as the forms name it, with both values as the forms write them.
// `a` and `b` are the core's formValues of the two quests' records;
// `slots(s)` says whether set s is compared (both quests hold it);
// `nameOf(key, position, text)` gives the player's name of a value, or ''.

export function differences(fields, a, b, { slots = () => true, nameOf = () => '' } = {}) {
  const rows = [];
  const row = (set, field, label, key, slot, position, x, y) => {
    if (x.text === y.text) return;
    rows.push({ set, field: label, key, slot, position, a: x.text, b: y.text, aName: nameOf(key, position, x.text), bName: nameOf(key, position, y.text) });
  };
  for (const f of fields.filter((x) => x.source === 'details')) {
    row('', f.name, f.name, f.key, 0, 0, a.details[f.key], b.details[f.key]);
  }
  for (let s = 0; s < a.sets.length; s++) {
    if (!slots(s)) continue;
    const set = `Set ${s + 1}`;
    for (const f of fields.filter((x) => x.source === 'sets')) {
      const va = a.sets[s][f.key];
      const vb = b.sets[s][f.key];
      const n = Math.min(va.length, vb.length);
      for (let k = 0; k < n; k++) {
        if (f.shape === 'pairs') {
          row(set, f.name, `Item ${k + 1}`, f.key, s, 2 * k, va[k][0], vb[k][0]);
          row(set, f.name, `Quantity ${k + 1}`, f.key, s, 2 * k + 1, va[k][1], vb[k][1]);
        } else {
          row(set, f.name, `${f.name} ${k + 1}`, f.key, s, k, va[k], vb[k]);
        }
      }
    }
  }
  return rows;
}
