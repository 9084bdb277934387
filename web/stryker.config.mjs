// Mutation testing of the page's modules (npm run mutate): Stryker makes
// faults in js/ and runs npm test (node --test) on each, in place, so that
// the tests that need the web and native builds run too when they are
// built. Narrow it to some modules with --mutate, e.g.
// npm run mutate -- --mutate js/names.js
export default {
  testRunner: 'command',
  commandRunner: { command: 'npm test' },
  coverageAnalysis: 'off',
  inPlace: true,
  mutate: ['js/*.js', '!js/*_test.js', '!js/fake_*.js', '!js/actions_testing.js'],
  concurrency: 3,
  timeoutMS: 60000,
  reporters: ['clear-text', 'progress'],
};
