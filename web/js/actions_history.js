// The history of the player's changes: Undo takes back the newest step,
// Redo does again the newest taken back, each said to a screen reader;
// a stretch of typing ends when its field is left; the history is kept
// between visits.

export function historyActions(w) {
  const { state, view, history } = w;

  async function restoreHistory() {
    history.restore(await w.loadHistory());
    w.showHistory();
  }

  async function move(step, done) {
    w.showHistory();
    w.keepHistory();
    if (step === null) return;
    await w.putBack(step.work);
    view.note(`${done} ${step.what}.`);
    view.said?.(`${done} ${step.what}.`);
  }

  const undo = () => move(history.undo(w.work()), 'Took back');
  const redo = () => move(history.redo(w.work()), 'Did again');

  function endTyping() {
    history.endGroup();
  }

  return { undo, redo, endTyping, restoreHistory, names: () => history.names(), next: () => history.next() };
}
