// A value typed into the forms, a set's or a detail's: read by the core
// into the records, its text written again. The edits of one stretch of
// typing in one field (until it is left) are one step, named by the field
// and what was typed last.

// The field's name as the forms label it: "Title", "Chest 3 in Set 1",
// "Quantity 2 in Set 4".
export function valueLabel(fields, key, slot, position) {
  const field = fields.find((f) => f.key === key);
  if (!field) return key;
  if (field.source === 'details') return field.name;
  const name = field.shape === 'pairs' ? `${position % 2 ? 'Quantity' : 'Item'} ${Math.floor(position / 2) + 1}` : `${field.name} ${position + 1}`;
  return `${name} in Set ${slot + 1}`;
}

export function valueActions(w) {
  const { state, view } = w;

  async function editValue(edit, entry) {
    const { key, slot, position, typed } = edit;
    w.step(`${valueLabel(state.info.fields, key, slot, position)} typed as "${typed}"`, `value ${key}/${slot}/${position}`);
    const { which, value } = await w.applyEdit(edit, entry);
    await w.refreshMarks?.();
    w.keep();
    view.texts(which);
    return value;
  }

  return { editValue };
}
