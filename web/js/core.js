// The core's binding (module.cpp) as the page calls it: the same calls on
// the same plain values, one place that knows their names. The list is
// the binding's own: core_test.js fails when a call is bound there and
// missing here, or named here and bound nowhere. A call that ran
// out of memory is thrown, so that the worker serving it is replaced by a
// fresh module.

export const CALLS = ['info', 'readSets', 'readDetails', 'decode', 'readQuest', 'textsOf', 'writeSets', 'writeDetails', 'setValue', 'getValue', 'takeValue', 'formValues', 'keptItems', 'removeItem', 'zeroKeptItems', 'build', 'message'];

export function wrapCore(binding) {
  const core = {};
  for (const name of CALLS) {
    core[name] = (...args) => {
      const result = binding[name](...args);
      if (result && result.status === 'OUT_OF_MEMORY') throw new RangeError('out of memory');
      return result;
    };
  }
  return core;
}
