import { test } from 'node:test';
import assert from 'node:assert/strict';
import { itemsWithout, itemsZeroedPast, keepsTemplateItems, keptItems } from './items.js';

// A core that answers each call with `answer` and keeps what it was asked.
function askedCore(answer) {
  const asked = [];
  const reply = (name) => async (...args) => {
    asked.push({ name, args });
    return answer;
  };
  return { asked, core: { keptItems: reply('keptItems'), removeItem: reply('removeItem'), zeroKeptItems: reply('zeroKeptItems') } };
}

const state = (template) => ({
  records: { sets: { found: [true], slots: [{ objets: [{ id: 1, qty: 1 }] }] } },
  templateRecords: template ? { sets: template, details: {} } : null,
});

test('the rules are asked of the core with the records\' sets and the template\'s, or none', async () => {
  const template = { found: [true], slots: [{ objets: [{ id: 9, qty: 9 }] }] };
  for (const t of [template, null]) {
    const s = state(t);
    const { asked, core } = askedCore({ ok: true, slots: ['kept'], items: ['items'] });
    assert.deepEqual(await keptItems(core, s), ['kept']);
    assert.deepEqual(await itemsWithout(core, s, 3, 1), ['items']);
    assert.deepEqual(await itemsZeroedPast(core, s, 2), ['items']);
    const other = { found: [], slots: [] };
    await itemsZeroedPast(core, s, 4, other);
    assert.deepEqual(asked.map((a) => [a.name, ...a.args]), [
      ['keptItems', s.records.sets, t],
      ['removeItem', s.records.sets, 3, 1, t],
      ['zeroKeptItems', s.records.sets, 2, t],
      ['zeroKeptItems', other, 4, t],
    ]);
  }
});

test('a refusal of the core is an error with its message', async () => {
  const { core } = askedCore({ ok: false, status: 'BAD_CALL', message: 'refused\n' });
  await assert.rejects(() => keptItems(core, state(null)), /refused/);
  await assert.rejects(() => itemsWithout(core, state(null), 0, 5), /refused/);
  const bare = askedCore({ ok: false, status: 'BAD_CALL' });
  await assert.rejects(() => itemsZeroedPast(bare.core, state(null), 0), /BAD_CALL/);
});

test('a slot keeps the template\'s items when what it keeps ends past its own pairs', () => {
  const cases = [[{ from: 1, end: 2 }, true], [{ from: 2, end: 2 }, false], [{ from: 0, end: 0 }, false], [undefined, false], [null, false]];
  for (const [kept, keeps] of cases) assert.equal(keepsTemplateItems(kept), keeps, JSON.stringify(kept));
});
