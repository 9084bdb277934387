// Bytes and the numbers the quest files store: UTF-8 text as the files
// hold it, how a text fits a field of so many bytes, and what a number
// becomes once cut to the bytes its field has.

const utf8Encoder = new TextEncoder();
const utf8Decoder = new TextDecoder('utf-8');
const strictDecoder = new TextDecoder('utf-8', { fatal: true });

export function encodeUtf8(text) {
  return utf8Encoder.encode(text);
}

// Invalid bytes become U+FFFD, as the messages show them.
export function decodeUtf8(bytes) {
  return utf8Decoder.decode(bytes);
}

export function isUtf8(bytes) {
  try {
    strictDecoder.decode(bytes);
    return true;
  } catch {
    return false;
  }
}

export function concatBytes(...parts) {
  const out = new Uint8Array(parts.reduce((n, p) => n + p.length, 0));
  let at = 0;
  for (const p of parts) {
    out.set(p, at);
    at += p.length;
  }
  return out;
}

export function sameBytes(a, b) {
  if (a.length !== b.length) return false;
  for (let i = 0; i < a.length; i++) if (a[i] !== b[i]) return false;
  return true;
}

// How `bytes` fits a field that keeps at most `limit` bytes: how many it
// has, whether it is cut, and whether the cut falls inside a UTF-8
// character (a byte 10xxxxxx right after it).
export function fitBytes(bytes, limit) {
  const cut = bytes.length > limit;
  return {
    length: bytes.length,
    limit,
    cut,
    splitsCharacter: cut && (bytes[limit] & 0xc0) === 0x80,
    keptText: decodeUtf8(bytes.subarray(0, Math.min(limit, bytes.length))),
  };
}

// A number as the readers take it ("%d"): optional blanks, a sign, then
// digits, the value keeping its low 32 bits as a signed number. Anything
// else (an empty field, letters) is not a number: null.
export function parseInteger(text) {
  const m = /^\s*([+-]?)(\d+)\s*$/.exec(text);
  if (!m) return null;
  let v = 0n;
  for (const d of m[2]) v = (v * 10n + BigInt(d)) & 0xffffffffn;
  if (m[1] === '-') v = (0x100000000n - v) & 0xffffffffn;
  return Number(BigInt.asIntN(32, v));
}

// The value a quest file stores for `value` in a field of `bytes` bytes.
export function storedValue(value, bytes) {
  const bits = BigInt(8 * bytes);
  return Number(BigInt.asUintN(Number(bits), BigInt(value)));
}

// A monster number as the details reader takes it ("%x"): hexadecimal, an
// optional 0x; null when there is none. The low 32 bits.
export function parseHex(text) {
  const m = /^\s*([+-]?)(?:0[xX])?([0-9a-fA-F]+)\s*$/.exec(text);
  if (!m) return null;
  let v = BigInt.asUintN(32, BigInt('0x' + m[2]));
  if (m[1] === '-') v = BigInt.asUintN(32, -v);
  return Number(v);
}
