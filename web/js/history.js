// The player's history: every change they make is a step, named by what
// it did and holding a copy of the work from before it. Undo takes back
// the newest step only, and keeps the work it replaces as a step Redo
// does again; a new step after an Undo leaves nothing to redo. The
// changes of one stretch of typing (the same field, until it is left)
// are one step. The last `most` steps are kept, and the whole history can
// be kept between visits as plain data.

export const HISTORY_KEPT = 100;

// A copy of `work` that later changes of the state do not reach: the
// records (changed in place) copied, the bytes (only ever replaced) shared.
export function copyWork(work) {
  return {
    ...work,
    tooLarge: { ...work.tooLarge },
    texts: { sets: { ...work.texts.sets }, details: { ...work.texts.details } },
    records: structuredClone(work.records),
    names: { ...work.names },
  };
}

const isStep = (s) => s !== null && typeof s === 'object' && typeof s.what === 'string' && isWork(s.work);

// Whether kept data has the shape of the work a step holds: storage is the
// player's, and may hold anything.
export function isWork(w) {
  const object = (x) => x !== null && typeof x === 'object';
  const bytes = (b) => b === null || b instanceof Uint8Array || (typeof Blob !== 'undefined' && b instanceof Blob);
  const text = (t) => object(t) && typeof t.name === 'string' && bytes(t.bytes);
  return object(w) && Number.isInteger(w.game) && typeof w.saveAs === 'string' && object(w.texts) && text(w.texts.sets) &&
    text(w.texts.details) && object(w.records) && object(w.records.sets) && object(w.records.details) && object(w.names) &&
    typeof w.names.name === 'string' && typeof w.names.text === 'string' && object(w.tooLarge) &&
    (w.template === null || (object(w.template) && typeof w.template.name === 'string' && w.template.bytes instanceof Uint8Array));
}

// Each step's own id, for keeping it apart from the others.
let made = 0;
const newId = () => `${Date.now().toString(36)}-${(made++).toString(36)}-${Math.random().toString(36).slice(2, 8)}`;

export function createHistory(most = HISTORY_KEPT) {
  let back = []; // {id, what, work (before)}, the newest last
  let again = []; // {id, what, work (after)}, the next to redo last
  let group = null; // the stretch of typing the newest step is, if any

  return {
    // A step about to be made: `work` is the work before it. A step of the
    // same `group` as the newest (not null) is the same step, renamed.
    push(what, work, stepGroup = null) {
      again = [];
      if (stepGroup !== null && stepGroup === group && back.length) {
        back[back.length - 1].what = what;
        return;
      }
      back.push({ id: newId(), what, work: copyWork(work) });
      if (back.length > most) back.shift();
      group = stepGroup;
    },
    // The stretch of typing is over: the next change is a step of its own.
    endGroup() {
      group = null;
    },
    // Takes back the newest step: {what, work} to put in place of `now`,
    // or null when there is none.
    undo(now) {
      const step = back.pop();
      if (!step) return null;
      again.push({ id: newId(), what: step.what, work: copyWork(now) });
      group = null;
      return step;
    },
    redo(now) {
      const step = again.pop();
      if (!step) return null;
      back.push({ id: newId(), what: step.what, work: copyWork(now) });
      group = null;
      return step;
    },
    // What the next Undo takes back, and the next Redo does again; '' when
    // nothing.
    next: () => (back.length ? back[back.length - 1].what : ''),
    nextAgain: () => (again.length ? again[again.length - 1].what : ''),
    // The steps by name: those Undo takes back, the newest first, then
    // those Redo does again, the next first.
    names: () => ({ back: back.map((s) => s.what).reverse(), again: again.map((s) => s.what).reverse() }),
    get size() {
      return back.length;
    },
    // The history as data to keep, and taken back from kept data.
    kept: () => ({ back: back.map(({ id, what, work }) => ({ id, what, work })), again: again.map(({ id, what, work }) => ({ id, what, work })) }),
    restore(kept) {
      if (kept === null || typeof kept !== 'object' || !Array.isArray(kept.back) || !Array.isArray(kept.again)) return false;
      const step = ({ id, what, work }) => ({ id: typeof id === 'string' ? id : newId(), what, work });
      back = kept.back.filter(isStep).slice(-most).map(step);
      again = kept.again.filter(isStep).slice(-most).map(step);
      group = null;
      return true;
    },
  };
}
