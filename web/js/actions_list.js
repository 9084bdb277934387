// A folder of quest files as the player uses it: the files chosen listed
// (quest_list.js), sorted; one of them opened into the forms or taken as
// the template, or two compared (the first opened, the second compared
// with it). The list is drawn by view.questList().

import { keepNames, keptNames, listFiles, sortEntries } from './quest_list.js';

const count = (n, what) => (n === 1 ? `1 ${what}` : `${n.toLocaleString('en')} ${what}s`);

export function listActions(w, quest, compare) {
  const { core, state, view } = w;
  state.questList = { entries: [], sort: { column: 'name', descending: false }, chosen: new Set(), kept: keptNames(w.storage) };

  const show = () => view.questList?.();
  const sorted = () => {
    const { entries, sort } = state.questList;
    return sortEntries(entries, sort.column, sort.descending);
  };

  // `files`: the File objects chosen, a folder's included.
  async function chooseFiles(files) {
    const given = files.map((f) => ({ name: f.name, size: f.size, blob: f }));
    const list = state.questList;
    const entries = await listFiles(core, state.info, state.game, given, (key, position, text) => w.nameOf(key, position, text));
    entries.forEach((e, i) => { e.id = i; });
    Object.assign(list, { entries, chosen: new Set(), kept: [] });
    keepNames(w.storage, entries.map((e) => e.name));
    show();
    const quests = entries.filter((e) => e.game >= 0).length;
    const others = entries.length - quests;
    view.note(`Listed ${count(entries.length, 'file')}: ${count(quests, 'quest')}${others ? `, ${count(others, 'file')} that ${others === 1 ? 'is' : 'are'} no quest of either game` : ''}.`);
  }

  function sortBy(column) {
    const { sort } = state.questList;
    if (sort.column === column) sort.descending = !sort.descending;
    else Object.assign(sort, { column, descending: false });
    show();
  }

  // A listed file chosen (or no longer) for Compare.
  function choose(id, chosen) {
    const set = state.questList.chosen;
    if (chosen) set.add(id);
    else set.delete(id);
    show();
  }

  const entry = (id) => state.questList.entries.find((e) => e.id === id);
  // The whole of a listed file, read now; null when it is gone.
  async function whole(e) {
    try {
      return { name: e.name, bytes: new Uint8Array(await e.file.arrayBuffer()) };
    } catch {
      view.note(`${e.name} cannot be read any more: choose the files again.`, true);
      return null;
    }
  }
  const gameOf = (e) => (e.game >= 0 ? e.game : undefined);

  async function open(id) {
    const e = entry(id);
    const f = e && await whole(e);
    if (f) await quest.openQuest(f, gameOf(e));
  }

  async function asTemplate(id) {
    const e = entry(id);
    const f = e && await whole(e);
    if (!f) return;
    await quest.chooseTemplate(f);
  }

  // The two chosen, in the list's order: the first opened, the second
  // compared with it.
  async function compareChosen() {
    const ids = sorted().filter((e) => state.questList.chosen.has(e.id)).map((e) => e.id);
    if (ids.length !== 2) return;
    const [a, b] = ids.map(entry);
    const first = await whole(a);
    const second = first && await whole(b);
    if (!second) return;
    await quest.openQuest(first, gameOf(a));
    if (state.template?.bytes !== first.bytes) return;
    await compare.compareWith(second, gameOf(b));
  }

  return { chooseFiles, sortBy, choose, open, asTemplate, compareChosen, sorted };
}
