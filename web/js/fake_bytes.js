// Synthetic bytes for the tests: a template that looks like no quest (no
// zero byte, the places of one value differing), the same for a seed.
export function pattern(size, seed) {
  const b = new Uint8Array(size);
  let x = seed * 2654435761 + 1;
  for (let i = 0; i < size; i++) {
    x = (Math.imul(x, 1103515245) + 12345) >>> 0;
    b[i] = 1 + ((x >>> 16) % 255);
  }
  return b;
}
