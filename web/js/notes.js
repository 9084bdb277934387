// What a field's note says under it: what the quest will store for the
// value typed, from what the core read of it (`value`: number, whole,
// value, stored, typedBytes, keptBytes, splitsCharacter) and the field's
// row of the core's table.

const bytesText = (n) => (n === 1 ? 'one byte' : `${n} bytes`);

// A number as its rule writes it.
export function shownNumber(field, n) {
  return field.rule === 'hexadecimal' ? n.toString(16) : String(n);
}

// The note of a number; '' for a value stored as typed in a set.
export function numberNote(field, typed, value) {
  const stored = value.stored;
  if (typed.trim() === '') return 'Empty: stored as 0.';
  if (!value.number) return `"${typed}" is not a number: stored as 0.`;
  const read = shownNumber(field, value.value);
  const part = value.whole ? '' : `Only ${read} of "${typed}" is read. `;
  if (field.source === 'sets') {
    return stored === value.value && value.whole ? '' : `${part}${read} is stored as ${stored}.`;
  }
  if (field.rule === 'minutes') return `${part}${read} minutes: stored as ${stored} in ${bytesText(field.valueBytes)}.`;
  const where = field.places > 1 ? ` at ${field.places} places` : '';
  const storedText = field.rule === 'hexadecimal' ? `${stored.toString(16)} (${stored})` : String(stored);
  return `${part}Stored as ${storedText} in ${bytesText(field.valueBytes)}${where}.`;
}

// The note of a text: its bytes against the field's limit in this game,
// and where a cut falls.
export function textNote(field, value, game) {
  const limit = field.textLimit[game];
  if (value.keptBytes >= value.typedBytes) return `${value.typedBytes} of ${limit} bytes.`;
  return `${value.typedBytes} bytes, more than the ${limit} this field keeps: cut after the first ${value.keptBytes}` +
    `${value.splitsCharacter ? ', inside a character' : ''}.`;
}

export function isCut(value) {
  return value.keptBytes < value.typedBytes;
}

// The difference the core found for one value between what Build writes
// and what the saved texts give, if any (`differences` as textsOf gives).
export function differenceFor(differences, key, slot, position) {
  return (differences || []).find((d) => d.key === key && d.slot === slot && d.position === position) || null;
}

const isTextRule = (field) => field.rule === 'line' || field.rule === 'text';

// One side of a difference, as a note says it.
export function differenceValue(field, v) {
  if (isTextRule(field)) return `"${v.text}" (${bytesText(v.typedBytes)})`;
  return v.text === shownNumber(field, v.stored) ? v.text : `${v.text}, stored as ${v.stored}`;
}

// The note of a value the saved texts give otherwise than Build writes.
export function differenceNote(field, d) {
  const file = field.source === 'sets' ? 'set file' : 'details file';
  return `Build writes ${differenceValue(field, d.quest)}, as the quest has it; the saved ${file} gives ${differenceValue(field, d.text)}.`;
}
