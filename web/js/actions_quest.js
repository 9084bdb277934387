// The quest: the game and the template chosen, a quest file opened (its
// values in the forms, itself the template), the name it is saved as and
// the build. Another quest compared is actions_compare.js.

import { gameFor, sizeText } from './game_check.js';
import { DEFAULTS } from './state.js';
import { warningCounts } from './warnings.js';

// A quest file's name a download can take: no folder in it.
export function validQuestName(name) {
  return name !== '' && name !== '.' && name !== '..' && !/[\\/]/.test(name);
}

const plural = (n, what) => (n === 1 ? `1 ${what}` : `${n.toLocaleString('en')} ${what}s`);

export function questActions(w) {
  const { core, state, view } = w;

  function templateOffers() {
    if (state.templateGame < 0) return [];
    const g = state.templateGame;
    return [{ label: `Use ${w.gameName(g)}`, run: () => w.api.setGame(g) }];
  }

  // A quest read as zelvik-dump reads it, the same whether it is opened
  // or read again under another game: its records, its texts, and its
  // warnings where the texts cannot hold a value as the quest has it (the
  // quest built from the forms still can).
  const readQuest = (game, file) => core.readQuest(game, file.bytes, null, file.name);
  const questSaid = (r) => r.lines.join('');
  // What the page adds: the fields whose saved texts build otherwise.
  const differNote = () => {
    const n = state.textDifferences.length;
    return n ? ` ${n === 1 ? '1 field' : `${n} fields`} the saved texts build otherwise than Build: see ${n === 1 ? 'its note' : 'their notes'}.` : '';
  };

  async function setGame(game) {
    const t = state.template;
    if (t && t.quest && game !== state.game) {
      // A quest opened is read again, so that its values stay at its own
      // places: a value read under one game is never written at another's.
      const r = await readQuest(game, t);
      if (!r.ok) {
        view.template();
        view.transcript(r.message, r.english);
        view.note(`${t.name} cannot be read as a quest of ${w.gameName(game)}: the Game stays ${w.gameName()}.`, true);
        return;
      }
      w.step(`the change of Game to ${w.gameName(game)}`);
      state.game = game;
      await w.takeQuestRecords(r);
      w.showAll();
      view.transcript(questSaid(r), r.english);
      view.note(`Read ${t.name} again as a quest of ${w.gameName()}, so that its values stay at their places. Undo takes this back.` +
        `${state.templateNote ? ` ${state.templateNote}` : ''}${differNote()}`, state.templateNote || r.warningCount ? 'warn' : false);
      return;
    }
    if (game !== state.game) w.step(`the change of Game to ${w.gameName(game)}`);
    state.game = game;
    w.keep();
    await w.checkTemplate();
    await w.refreshValues();
    view.forms('details');
    view.template();
    if (state.templateNote) view.note(state.templateNote, 'warn', templateOffers());
  }

  function setSaveAs(name) {
    if (name !== state.saveAs) w.step(`the quest's name typed as "${name}"`, 'save-as');
    state.saveAs = name;
    w.keep();
  }

  async function chooseTemplate(file) {
    w.step(`Template ${file.name}`);
    state.template = { name: file.name, bytes: file.bytes, quest: false };
    state.templateName = file.name;
    state.templateSize = file.bytes.length;
    await w.keepTemplate();
    w.keep();
    await w.checkTemplate();
    view.template();
    if (state.templateNote) view.note(`Template: ${file.name}. ${state.templateNote}`, 'warn', templateOffers());
    else view.note(`Template: ${file.name}.`);
  }

  // A quest file read back fills the forms, and becomes the template, so
  // that building it again without a change gives its bytes. It is read
  // under the chosen game when it fits it; when it fits another game, the
  // page asks which (`game` given: under that one).
  async function openQuest(file, game) {
    if (game === undefined) {
      const results = await w.decodeAll(file);
      const g = gameFor(state.game, results);
      const here = results[state.game];
      if (g !== state.game) {
        view.transcript(here.ok ? here.lines.join('') : here.message, here.english);
        const offers = [{ label: `Open as ${w.gameName(g)}`, run: () => w.api.openQuest(file, g) }];
        if (here.ok) offers.push({ label: `Open as ${w.gameName()} anyway`, run: () => w.api.openQuest(file, state.game) });
        view.note(`${file.name} looks like a quest of ${w.gameName(g)}, not of ${w.gameName()} (${otherGame(file, here)}). Open it as which?`, 'warn', offers);
        return;
      }
    }
    const r = await readQuest(game ?? state.game, file);
    if (!r.ok) {
      view.transcript(r.message, r.english);
      view.note(`${file.name} cannot be opened as a quest file of ${w.gameName(game ?? state.game)}.`, true);
      return;
    }
    w.step(`Quest file ${file.name}`);
    if (game !== undefined) state.game = game;
    state.template = { name: file.name, bytes: file.bytes, quest: true };
    state.templateName = file.name;
    state.templateSize = file.bytes.length;
    state.saveAs = file.name;
    await w.takeQuestRecords(r);
    await w.keepTemplate();
    w.showAll();
    view.transcript(questSaid(r), r.english);
    view.note(`Opened ${file.name} as a quest of ${w.gameName()}; it is the template now.${state.templateNote ? ` ${state.templateNote}` : ''}` +
      differNote(), state.templateNote || r.warningCount ? 'warn' : false);
  }

  // Why a file is not taken as a quest of the chosen game, in words.
  const otherGame = (file, r) => (r.ok
    ? `reading it as one gives ${r.warningCount === 1 ? 'a warning' : `${r.warningCount} warnings`}`
    : `it has ${sizeText(file.bytes.length)}, a quest of ${w.gameName()} at least ${sizeText(state.info.games[state.game].questSize)}`);

  // What zelvik prints and makes for these texts: its banner, the lines of
  // reading the set file and the details file, and its last message. The
  // quest is downloaded; with `saveAs`, written where the player picks
  // (a file that holds bytes already is replaced only once they say so).
  async function build(saveAs = false) {
    const game = state.game;
    const name = state.saveAs.trim() || DEFAULTS.saveAs;
    let out = state.info.games[game].banner;
    const fail = async (status, note) => {
      const m = await core.message(status, game, name, 0);
      out += m.message;
      view.transcript(out, m.english);
      view.note(note, true);
      return null;
    };
    if (!state.template) {
      const why = state.notKept.template || state.tooLarge.template
        ? `${state.notKept.template || state.tooLarge.template} was too large to keep: choose it again`
        : 'Choose the template first: one of your own quest files of this game';
      return fail('NO_TEMPLATE', `${why}.`);
    }
    if (!validQuestName(name)) return fail('CANNOT_CREATE', 'The quest file\'s name cannot be . or .. or hold / or \\.');
    for (const which of ['sets', 'details']) {
      const read = state.texts[which].read;
      out += read.lines.join('');
      if (!read.ok) {
        out += read.message;
        view.transcript(out, read.english);
        view.note('The quest was not built.', true);
        return null;
      }
    }
    const r = await core.build(game, state.template.bytes, state.records, name);
    out += r.message;
    view.transcript(out, r.english);
    if (!r.ok) {
      view.note('The quest was not built.', true);
      return null;
    }
    if (!saveAs) {
      download(r.quest, name);
      builtNote(`Built ${name}`, r.quest.length);
      return r.quest;
    }
    let picked;
    try {
      picked = await w.saver.pick(name);
    } catch (error) {
      view.note(`Built ${name}, but the browser did not open its save dialog (${error.message}): press Save as… again.`, true);
      return null;
    }
    if (!picked) {
      view.note(`Built ${name}, but not saved: no file was chosen.`, 'warn');
      return null;
    }
    const write = async () => {
      try {
        await w.saver.write(picked, r.quest);
      } catch (error) {
        view.note(`${picked.name} was not written: ${error.message}. The file is as it was.`, true);
        return;
      }
      builtNote(`Built and saved ${picked.name}`, r.quest.length);
    };
    if (picked.size > 0) {
      view.note(`${picked.name} already holds ${sizeText(picked.size)}. Replace it with the quest built?`, 'warn', [
        { label: `Replace ${picked.name}`, run: write },
        { label: 'Keep it', run: () => view.note(`Kept ${picked.name} as it was: nothing was written.`) },
      ]);
      return r.quest;
    }
    await write();
    return r.quest;
  }

  // What a build says: the file, its size, and the warnings it gave. The
  // page's own warnings come after zelvik's: the template's, and the
  // values the saved texts build otherwise.
  function builtNote(what, size) {
    const { total, expected } = warningCounts(state);
    const template = `${state.templateNote ? ` ${state.templateNote}` : ''}${differNote()}`;
    if (total === 0) {
      view.note(`${what}, ${sizeText(size)}.`, 'ok');
    } else if (total === expected) {
      view.note(`${what}, ${sizeText(size)}, with ${plural(total, 'expected warning')} (see Messages).`, 'ok');
    } else {
      view.note(`${what}, ${sizeText(size)}, with ${plural(total, 'warning')}${expected ? ` (${expected} expected)` : ''}: ` +
        `see Messages.${template}`, 'warn');
    }
  }
  const download = (bytes, name) => w.download(bytes, name, 'application/octet-stream');

  return { setGame, setSaveAs, chooseTemplate, openQuest, build, otherGame, templateOffers };
}
