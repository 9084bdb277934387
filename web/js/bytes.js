// Text as the files hold it: a string typed into the page as its UTF-8
// bytes, and bytes shown as a string (invalid UTF-8 as U+FFFD, as the
// messages show it).

const utf8Encoder = new TextEncoder();
const utf8Decoder = new TextDecoder('utf-8');

export function encodeUtf8(text) {
  return utf8Encoder.encode(text);
}

export function decodeUtf8(bytes) {
  return utf8Decoder.decode(bytes);
}

// How many bytes a text has: its bytes at hand, or a file too large to
// read into the page, which the core reads a slice at a time.
export function byteLength(bytes) {
  return bytes instanceof Uint8Array ? bytes.length : bytes.size;
}

export function sameBytes(a, b) {
  if (a.length !== b.length) return false;
  for (let i = 0; i < a.length; i++) if (a[i] !== b[i]) return false;
  return true;
}
