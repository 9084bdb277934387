// The sets' shape changed by the player: a slot used or not, an item
// added or removed, the template's values zeroed. Each is a step; the
// sets' form is drawn again.

import { removePair, zeroPast } from './items.js';

export function setActions(w) {
  const { state, view } = w;

  async function changeSets(what, change) {
    w.step(what);
    change(state.records.sets);
    await w.textFromRecords('sets');
    await w.refreshValues();
    w.keep();
    view.forms('sets');
    view.texts('sets');
  }

  const setFound = (slot, found) => changeSets(`Set ${slot + 1} ${found ? 'used' : 'not used'}`, (sets) => {
    sets.found[slot] = found;
  });

  const addItem = (slot) => changeSets(`an item added to Set ${slot + 1}`, (sets) => {
    const items = sets.slots[slot][w.itemsKey()];
    if (items.length < state.info.maxItems) items.push({ id: 0, qty: 0 });
  });

  const removeItem = async (slot, index) => {
    const what = `item ${index + 1} of Set ${slot + 1} removed`;
    await changeSets(what, (sets) => {
      removePair(sets.slots[slot][w.itemsKey()], index, w.templateItems(slot));
    });
    view.said?.(`${what[0].toUpperCase()}${what.slice(1)}.`);
  };

  // The template's items past the set's own: zero pairs written over them.
  const zeroItems = (slot) => changeSets(`the template's items in Set ${slot + 1} zeroed`, (sets) => {
    zeroPast(sets.slots[slot][w.itemsKey()], w.templateItems(slot), state.info.maxItems);
  });

  // An unused slot used, every value zero, over the template's.
  const zeroSlot = (slot) => changeSets(`zeros written in Set ${slot + 1}`, (sets) => {
    sets.found[slot] = true;
    const record = sets.slots[slot];
    for (const f of state.info.fields.filter((x) => x.source === 'sets')) {
      record[f.key] = f.shape === 'pairs' ? zeroPast([], w.templateItems(slot), state.info.maxItems) : Array(f.values).fill(0);
    }
  });

  return { setFound, addItem, removeItem, zeroItems, zeroSlot };
}
