// Which game a quest file is of: it is read back under each game, and a
// game fits when the reading succeeds without a warning (the core checks
// what a quest of that game must hold, such as its places of one value
// agreeing). What the page says of a template that fits its game badly.

export function sizeText(n) {
  return n === 1 ? '1 byte' : `${n.toLocaleString('en')} bytes`;
}

export const fits = (result) => Boolean(result && result.ok && result.warningCount === 0);

// `results[g]`: the core's decode of the file under game g. The game to
// open it under: the chosen one when it fits, else the first that fits,
// else, when the chosen one cannot read it at all, the first that can;
// else the chosen one.
export function gameFor(current, results) {
  if (fits(results[current])) return current;
  const fitting = results.findIndex(fits);
  if (fitting >= 0) return fitting;
  if (!results[current].ok) {
    const readable = results.findIndex((r) => r && r.ok);
    if (readable >= 0) return readable;
  }
  return current;
}

// What the page says of a template under `game`, '' when it fits: too
// short for the game's quest, or not read as one without a warning.
// `results` as for gameFor.
export function templateWarning(info, game, file, results) {
  const g = info.games[game];
  const size = file.bytes.length;
  const r = results[game];
  const better = gameFor(game, results);
  const elsewhere = better !== game && fits(results[better]) ? ` It looks like a quest of ${info.games[better].name}.` : '';
  if (size < g.questSize) {
    return `${file.name} has ${sizeText(size)}, fewer than the ${sizeText(g.questSize)} of a quest of ${g.name}: ` +
      `the build writes zero bytes up to ${sizeText(g.questSize)}.${elsewhere}`;
  }
  if (!fits(r)) {
    const first = r.warnings && r.warnings.length ? r.warnings[0].text : '';
    const said = first ? ` Read as one, it gives: ${first}${/[.!?]$/.test(first) ? '' : '.'}` : '';
    return `${file.name} (${sizeText(size)}) does not look like a quest of ${g.name} ` +
      `(at least ${sizeText(g.questSize)}).${said}${elsewhere}`;
  }
  return '';
}
