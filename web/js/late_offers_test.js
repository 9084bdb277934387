import { test } from 'node:test';
import assert from 'node:assert/strict';
import { encodeUtf8 } from './bytes.js';
import { page } from './actions_testing.js';
import { lateOffers, offerWords } from './late_offers.js';

test('a part is offered only where the player changed it early, the kept work held it, and the two differ', () => {
  const kept = { game: 1, saveAs: 'kept.pat', names: 'kind,number,name\n', sets: encodeUtf8('1\n'), details: encodeUtf8('TITLE:\nKept\n') };
  const now = { game: 0, saveAs: 'mine.pat', names: 'kind,number,name\n', sets: encodeUtf8('1\n'), details: encodeUtf8('TITLE:\nMine\n') };
  assert.deepEqual(lateOffers(kept, now, new Set(['game', 'saveAs', 'names', 'sets', 'details'])).map((o) => o.part), ['game', 'saveAs', 'details']);
  // Not changed early: the kept value is the one in place, nothing to offer.
  assert.deepEqual(lateOffers(kept, now, new Set(['saveAs'])), [{ part: 'saveAs', kept: 'kept.pat' }]);
  // Not held by the kept work (a first visit): nothing to offer.
  assert.deepEqual(lateOffers({ saveAs: 'kept.pat' }, now, new Set(['game', 'details'])), []);
  // Bytes of the same length that differ in one place.
  assert.equal(lateOffers({ sets: Uint8Array.of(1, 2) }, { sets: Uint8Array.of(1, 3) }, new Set(['sets'])).length, 1);
  assert.equal(lateOffers({ sets: Uint8Array.of(1, 2) }, { sets: Uint8Array.of(1, 2, 3) }, new Set(['sets'])).length, 1);
  assert.equal(lateOffers({ game: 0 }, { game: 0 }, new Set(['game'])).length, 0);
});

test('each offer says what the kept work had and names its button by it', () => {
  const games = ['MHP3rd', 'MHFU'];
  assert.deepEqual(offerWords('game', 1, (g) => games[g]), { said: 'Your last visit had MHFU.', label: 'Use MHFU' });
  assert.deepEqual(offerWords('saveAs', 'kept.pat'), { said: 'Your last visit had kept.pat.', label: 'Use kept.pat' });
  assert.deepEqual(offerWords('names', 'kind,number,name\nitem,1,Herb\n'), { said: 'Your last visit kept other names (2 lines).', label: 'Use the kept names' });
  assert.deepEqual(offerWords('sets', encodeUtf8('1\nBEGIN SET:')), { said: 'Your last visit kept another set text (2 lines, 12 bytes).', label: 'Use the kept set text' });
  assert.deepEqual(offerWords('details', encodeUtf8('é\n')), { said: 'Your last visit kept another details text (1 line, 3 bytes).', label: 'Use the kept details text' });
  assert.deepEqual(offerWords('details', new Uint8Array(0)), { said: 'Your last visit kept another details text (0 lines, 0 bytes).', label: 'Use the kept details text' });
  assert.deepEqual(offerWords('other', 1), { said: '', label: '' });
});

test('what the kept work held is known once it is restored: nothing on a first visit, the parts it held on the next', async () => {
  const first = await page();
  assert.deepEqual(first.actions.restored(), {});
  await first.actions.setSaveAs('kept.pat');
  await first.actions.setGame(1);
  await first.actions.editValue('etoiles', 0, 0, '4');
  const next = await page({ storage: first.storage, files: first.files });
  const r = next.actions.restored();
  assert.deepEqual(Object.keys(r).sort(), ['details', 'game', 'saveAs', 'sets']);
  assert.equal(r.saveAs, 'kept.pat');
  assert.equal(r.game, 1);
  assert.deepEqual(r.details, next.state.texts.details.bytes);
  assert.match(new TextDecoder().decode(r.details), /"etoiles":4/);
});
