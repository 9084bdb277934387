// The core's C functions over an emscripten module instance, on bytes:
// a build, a read-back, the messages of the statuses, and the reading of a
// set file or a details file into the forms' model, which goes through the
// same readers as a build.

import { KIND_SKIPPED_SLOT, MHFU, OK } from './api.js';
import { decodeUtf8, encodeUtf8 } from './bytes.js';
import { parseDumpDetails, parseDumpSets, setsWritten } from './formats.js';

const SET_TEXT_MAX = 8192;
const DETAILS_TEXT_MAX = 1024;
// Of each file's warnings the first KEPT are kept; the rest are counted.
export const KEPT = 1000;

export function wrapCore(m) {
  let diagnostics = [];
  let kept = [0, 0, 0];
  let dropped = [0, 0, 0];
  const reset = () => {
    diagnostics = [];
    kept = [0, 0, 0];
    dropped = [0, 0, 0];
  };
  // The report's sink: each zelvik_diagnostic copied out as it comes, up
  // to KEPT warnings of a file (a skipped slot always).
  const sink = m.addFunction((context, d) => {
    // source, kind, line (two words), slot, text, text_size
    const words = new Uint32Array(m.HEAPU8.buffer, d, 7);
    const source = words[0];
    if (words[1] !== KIND_SKIPPED_SLOT && kept[source] >= KEPT) {
      dropped[source]++;
      return;
    }
    if (words[1] !== KIND_SKIPPED_SLOT) kept[source]++;
    const line = words[2] + words[3] * 2 ** 32;
    const text = m.HEAPU8.slice(words[5], words[5] + words[6]);
    diagnostics.push({ source, kind: words[1], line, slot: words[4] | 0, text });
  }, 'vii');

  // Runs `body` with `sizes` bytes allocated in the module, freed after.
  function withMemory(sizes, body) {
    const pointers = sizes.map((n) => m._malloc(Math.max(1, n)));
    try {
      if (pointers.some((p) => p === 0)) throw new RangeError('out of memory');
      return body(...pointers);
    } finally {
      pointers.forEach((p) => m._free(p));
    }
  }

  function questSize(game) {
    return m._zelvik_quest_size(game);
  }

  // `head` holds the template's first questSize bytes (or all it has).
  function build(game, head, sets, details) {
    const size = Math.max(head.length, questSize(game));
    reset();
    return withMemory([size, sets.length, details.length, 16, 16, 8], (quest, setData, detailsData, setIn, detailsIn, report) => {
      const heap = m.HEAPU8;
      heap.fill(0, quest, quest + size);
      heap.set(head, quest);
      heap.set(sets, setData);
      heap.set(details, detailsData);
      const u32 = new Uint32Array(heap.buffer);
      u32.set([setData, sets.length, 0, 0], setIn >> 2);
      u32.set([detailsData, details.length, 0, 0], detailsIn >> 2);
      u32.set([sink, 0], report >> 2);
      const status = m._zelvik_build(game, quest, size, setIn, detailsIn, report);
      return { status, quest: m.HEAPU8.slice(quest, quest + size), diagnostics, dropped };
    });
  }

  function dump(game, quest) {
    reset();
    return withMemory([quest.length, SET_TEXT_MAX, DETAILS_TEXT_MAX, 8, 8, 8], (q, setText, detailsText, setSize, detailsSize, report) => {
      m.HEAPU8.set(quest, q);
      const u32 = new Uint32Array(m.HEAPU8.buffer);
      u32.set([sink, 0], report >> 2);
      const status = m._zelvik_dump(game, q, quest.length, setText, setSize, detailsText, detailsSize, report);
      const sizes = new Uint32Array(m.HEAPU8.buffer);
      const result = { status, diagnostics, dropped, setText: new Uint8Array(0), detailsText: new Uint8Array(0) };
      if (status === OK) {
        result.setText = m.HEAPU8.slice(setText, setText + sizes[setSize >> 2]);
        result.detailsText = m.HEAPU8.slice(detailsText, detailsText + sizes[detailsSize >> 2]);
      }
      return result;
    });
  }

  // The message the command line prints for `status`, about `path`.
  function message(status, game, path = '', size = 0) {
    const pathBytes = encodeUtf8(path + '\0');
    return withMemory([pathBytes.length, 1024], (p, buffer) => {
      m.HEAPU8.set(pathBytes, p);
      const n = m._zelvik_format_message(status, game, p, BigInt(size), buffer, 1024);
      return decodeUtf8(m.HEAPU8.slice(buffer, buffer + Math.min(n, 1023)));
    });
  }

  function gameName(game) {
    return m.UTF8ToString(m._zelvik_game_name(game));
  }

  function banner(game) {
    return m.UTF8ToString(m._zelvik_game_banner(game));
  }

  const empty = new Uint8Array(0);
  const noSets = encodeUtf8('0\n');

  // The sets a set file gives, read by the core's reader: built twice, over
  // zero bytes and over bytes of all ones, and both read back.
  function readSets(sets) {
    const size = questSize(MHFU);
    const overZeros = build(MHFU, new Uint8Array(size), sets, empty);
    if (overZeros.status !== OK) return { status: overZeros.status, diagnostics: overZeros.diagnostics, dropped: overZeros.dropped };
    const overOnes = build(MHFU, new Uint8Array(size).fill(255), sets, empty);
    const a = parseDumpSets(decodeUtf8(dump(MHFU, overZeros.quest).setText));
    const b = parseDumpSets(decodeUtf8(dump(MHFU, overOnes.quest).setText));
    return { status: OK, sets: setsWritten(a, b), diagnostics: overZeros.diagnostics, dropped: overZeros.dropped };
  }

  // The details a details file gives, read by the core's reader.
  function readDetails(details) {
    const built = build(MHFU, new Uint8Array(questSize(MHFU)), noSets, details);
    const found = { diagnostics: built.diagnostics, dropped: built.dropped };
    if (built.status !== OK) return { status: built.status, ...found };
    return { status: OK, details: parseDumpDetails(dump(MHFU, built.quest).detailsText), ...found };
  }

  return { questSize, build, dump, message, gameName, banner, readSets, readDetails };
}
