// What the player can take back: before a change that replaces their work
// (a file chosen, a quest read again under another game, Clear all work)
// the page keeps a copy of the work, named by what replaced it. The last
// ones are kept, the newest first.

export const UNDO_KEPT = 20;

export function createUndo(most = UNDO_KEPT) {
  const steps = [];
  return {
    push(what, work) {
      steps.push({ what, work: structuredClone(work) });
      if (steps.length > most) steps.shift();
    },
    pop: () => steps.pop() ?? null,
    // What the next Undo takes back; '' when nothing.
    next: () => (steps.length ? steps[steps.length - 1].what : ''),
    get size() {
      return steps.length;
    },
    clear() {
      steps.length = 0;
    },
  };
}
