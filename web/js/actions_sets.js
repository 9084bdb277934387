// The sets' shape changed by the player: a slot used or not, an item
// added or removed, the template's values zeroed; a set as a unit copied,
// moved or swapped to another slot, its items taken from another, cleared
// or put back to the template. Each is a step; the sets' form is drawn
// again.

import { itemsWithout, itemsZeroedPast } from './items.js';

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

  // The core says what the pairs become (items.js); the change takes them.
  const removeItem = async (slot, index) => {
    const what = `item ${index + 1} of Set ${slot + 1} removed`;
    const items = await itemsWithout(w.core, state, slot, index);
    await changeSets(what, (sets) => {
      sets.slots[slot][w.itemsKey()] = items;
    });
    view.said?.(`${what[0].toUpperCase()}${what.slice(1)}.`);
  };

  // The template's items past the set's own: zero pairs written over them.
  const zeroItems = async (slot) => {
    const items = await itemsZeroedPast(w.core, state, slot);
    return changeSets(`the template's items in Set ${slot + 1} zeroed`, (sets) => {
      sets.slots[slot][w.itemsKey()] = items;
    });
  };

  // A slot used, every value zero, over the template's: the core says
  // how many zero pairs cover the template's items (items.js).
  const zeros = async (slot) => {
    const none = structuredClone(state.records.sets);
    none.slots[slot][w.itemsKey()] = [];
    const items = await itemsZeroedPast(w.core, state, slot, none);
    return (sets) => {
      sets.found[slot] = true;
      const record = sets.slots[slot];
      for (const f of state.info.fields.filter((x) => x.source === 'sets')) {
        record[f.key] = f.shape === 'pairs' ? items : Array(f.values).fill(0);
      }
    };
  };
  const zeroSlot = async (slot) => changeSets(`zeros written in Set ${slot + 1}`, await zeros(slot));

  // What the quest holds at `slot`, as a record to write at another slot:
  // the set's own values, and past its own pairs the template's (which the
  // quest holds there); an unused slot's, the template's. `own`: the pairs
  // that are the set's own. Null when the template is needed and unknown.
  const holds = (slot) => {
    const sets = state.records.sets;
    const template = state.templateRecords ? state.templateRecords.sets.slots[slot] : null;
    const key = w.itemsKey();
    if (sets.found[slot]) {
      const record = structuredClone(sets.slots[slot]);
      const own = record[key].length;
      if (template) record[key] = [...record[key], ...structuredClone(template[key].slice(own))];
      return { record, own };
    }
    return template ? { record: structuredClone(template), own: 0 } : null;
  };

  // `held` written at `slot`: its pairs past its own that the slot's
  // template holds too are left to the template, so the text stays short
  // and the quest holds the same bytes.
  const place = (held, slot) => {
    const key = w.itemsKey();
    const template = w.templateItems(slot);
    const record = structuredClone(held.record);
    const pairs = record[key];
    const same = (a, b) => Boolean(a && b) && a.id === b.id && a.qty === b.qty;
    let end = pairs.length;
    while (end > held.own && template && same(pairs[end - 1], template[end - 1])) end--;
    if (!template) end = held.own;
    record[key] = pairs.slice(0, end);
    return record;
  };

  const said = (text) => {
    view.note(`${text} Undo takes it back.`);
    view.said?.(text);
  };

  // Asks first, in the page, before a used set is written over: the
  // offers run the change (`run(true)`) or leave it; 'asked' then.
  const askFirst = (question, yes, run) => {
    view.note(question, 'warn', [{ label: yes, run: () => run(true) }, { label: 'Cancel', run: () => view.note('Nothing changed.') }]);
    return 'asked';
  };

  const unknown = (slot) => {
    view.note(`Set ${slot + 1} is not used, so the quest keeps the template's values there: choose the template to take them.`, true);
    return 'unknown';
  };

  // Set `from` copied to `to`: the target builds the bytes the source
  // builds. A used target asks first.
  async function copyTo(from, to, asked = false) {
    const held = holds(from);
    if (!held) return unknown(from);
    if (!asked && state.records.sets.found[to]) {
      return askFirst(`Set ${to + 1} is used: copy Set ${from + 1} over it?`, `Copy over Set ${to + 1}`, (yes) => w.api.copyTo(from, to, yes));
    }
    await changeSets(`Set ${from + 1} copied to Set ${to + 1}`, (sets) => {
      sets.found[to] = true;
      sets.slots[to] = place(held, to);
    });
    said(`Set ${from + 1} copied to Set ${to + 1}.`);
    return 'done';
  }

  // Moved: copied, and the source left unused (the quest keeps the
  // template's values there).
  async function moveTo(from, to, asked = false) {
    const held = holds(from);
    if (!held) return unknown(from);
    if (!asked && state.records.sets.found[to]) {
      return askFirst(`Set ${to + 1} is used: move Set ${from + 1} over it?`, `Move over Set ${to + 1}`, (yes) => w.api.moveTo(from, to, yes));
    }
    await changeSets(`Set ${from + 1} moved to Set ${to + 1}`, (sets) => {
      sets.found[to] = true;
      sets.slots[to] = place(held, to);
      sets.found[from] = false;
    });
    said(`Set ${from + 1} moved to Set ${to + 1}; Set ${from + 1} is not used now.`);
    return 'done';
  }

  // Swapped: each slot builds the bytes the other built; nothing is lost.
  async function swapWith(a, b) {
    const heldA = holds(a);
    const heldB = holds(b);
    if (!heldA) return unknown(a);
    if (!heldB) return unknown(b);
    await changeSets(`Set ${a + 1} swapped with Set ${b + 1}`, (sets) => {
      sets.found[a] = true;
      sets.found[b] = true;
      sets.slots[a] = place(heldB, a);
      sets.slots[b] = place(heldA, b);
    });
    said(`Set ${a + 1} swapped with Set ${b + 1}.`);
    return 'done';
  }

  // The items of set `from` into set `to`, its other values unchanged:
  // the items build the bytes the source's build. Items of its own ask
  // first.
  async function copyItemsFrom(from, to, asked = false) {
    const held = holds(from);
    if (!held) return unknown(from);
    const key = w.itemsKey();
    const mine = state.records.sets.found[to] ? state.records.sets.slots[to][key] : [];
    if (!asked && mine.some((p) => p.id !== 0 || p.qty !== 0)) {
      return askFirst(`Set ${to + 1} has items of its own: put those of Set ${from + 1} in their place?`, `Copy the items of Set ${from + 1}`,
        (yes) => w.api.copyItemsFrom(from, to, yes));
    }
    const target = holds(to);
    await changeSets(`the items of Set ${from + 1} copied to Set ${to + 1}`, (sets) => {
      const record = target ? target.record : structuredClone(state.info.blank.sets.slots[to]);
      record[key] = held.record[key];
      sets.found[to] = true;
      sets.slots[to] = place({ record, own: held.own }, to);
    });
    said(`The items of Set ${from + 1} copied to Set ${to + 1}.`);
    return 'done';
  }

  // Cleared: every value zero, over the template's.
  async function clearSet(slot) {
    await changeSets(`Set ${slot + 1} cleared`, await zeros(slot));
    said(`Set ${slot + 1} cleared: every value is 0.`);
    return 'done';
  }

  // Put back to the template: the set unused, so the quest keeps the
  // template's bytes there.
  async function resetSet(slot) {
    await changeSets(`Set ${slot + 1} put back to the template`, (sets) => {
      sets.found[slot] = false;
    });
    said(`Set ${slot + 1} put back to the template: the quest keeps the template's values there.`);
    return 'done';
  }

  return { setFound, addItem, removeItem, zeroItems, zeroSlot, copyTo, moveTo, swapWith, copyItemsFrom, clearSet, resetSet };
}
