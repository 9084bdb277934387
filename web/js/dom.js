// Element helpers: finding, making (every string a text node, never
// markup), a download of bytes, and a drop zone around a file picker.

export const $ = (id) => document.getElementById(id);

// An element with attributes and children; on* attributes are listeners.
export function el(tag, attributes = {}, ...children) {
  const e = document.createElement(tag);
  for (const [k, v] of Object.entries(attributes)) {
    if (v === undefined || v === null || v === false) continue;
    if (k.startsWith('on')) e.addEventListener(k.slice(2), v);
    else if (k === 'value') e.value = v;
    else if (k === 'checked') e.checked = v;
    else e.setAttribute(k, v === true ? '' : v);
  }
  for (const c of children) e.append(c);
  return e;
}

export function download(bytes, name, type = 'application/octet-stream') {
  const url = URL.createObjectURL(new Blob([bytes], { type }));
  const a = el('a', { href: url, download: name });
  document.body.append(a);
  a.click();
  a.remove();
  setTimeout(() => URL.revokeObjectURL(url), 60000);
}

// A chosen file as {name, bytes}; null when it cannot be read.
// With `largeFrom`, a file larger than that is not read here: it is given
// as it is, for the core's worker to read a slice at a time.
export async function readFile(file, largeFrom = Infinity) {
  if (file.size > largeFrom) return { name: file.name, bytes: file };
  try {
    return { name: file.name, bytes: new Uint8Array(await file.arrayBuffer()) };
  } catch {
    return null;
  }
}

// A file dropped on the zone or chosen with its picker goes to `onFile`.
export function wireDrop(zone, input, onFile) {
  zone.addEventListener('dragover', (e) => {
    e.preventDefault();
    zone.classList.add('over');
  });
  zone.addEventListener('dragleave', () => zone.classList.remove('over'));
  zone.addEventListener('drop', (e) => {
    e.preventDefault();
    zone.classList.remove('over');
    const file = e.dataTransfer.files[0];
    if (file) onFile(file);
  });
  input.addEventListener('change', () => {
    const file = input.files[0];
    if (file) Promise.resolve(onFile(file)).finally(() => { input.value = ''; });
  });
}

// Focus moved to `toId` once a step is done, but only when the player has
// not moved on meanwhile: the focus is still on `fromId` (drawn again with
// the same id), or on nothing.
export function focusIfStill(fromId, toId) {
  const active = document.activeElement;
  const still = !active || active === document.body || !active.isConnected || (fromId !== null && active.id === fromId);
  if (still) document.getElementById(toId)?.focus();
}

// A field drawn again keeps its element while the player is in it (its
// focus, caret and typed text stay): the element with this id, if it is
// the one focused and of this tag, its attributes cleared and its
// listeners let go; else null. The listeners a drawing adds take
// `wired(element)`.
export function focusedField(id, tag) {
  const e = document.getElementById(id);
  if (!e || e !== document.activeElement || e.tagName !== tag.toUpperCase()) return null;
  e.wiring?.abort();
  e.wiring = null;
  for (const name of e.getAttributeNames()) if (name !== 'id') e.removeAttribute(name);
  return e;
}

export function wired(element) {
  if (!element.wiring) element.wiring = new AbortController();
  return { signal: element.wiring.signal };
}

// A field made, or the focused one kept, with these attributes; its value
// set only where it is not the one shown.
export function fieldElement(tag, attributes, value) {
  const kept = focusedField(attributes.id, tag);
  const e = kept || el(tag, attributes);
  if (kept) for (const [k, v] of Object.entries(attributes)) if (v !== undefined && v !== null && v !== false) e.setAttribute(k, v === true ? '' : v);
  if (e.value !== value) e.value = value;
  return e;
}
