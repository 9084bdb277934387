// The player's work kept in the browser's own storage between visits: the
// game, the two texts (as their bytes) and the names of the chosen files.
// Nothing here leaves the machine. Texts too large for the storage are not
// kept; their names are.

const KEY = 'zelvik-editor';
export const TEXT_KEPT_MAX = 1 << 20;

function toBase64(bytes) {
  let s = '';
  for (let i = 0; i < bytes.length; i += 0x8000) s += String.fromCharCode(...bytes.subarray(i, i + 0x8000));
  return btoa(s);
}

function fromBase64(text) {
  const s = atob(text);
  const bytes = new Uint8Array(s.length);
  for (let i = 0; i < s.length; i++) bytes[i] = s.charCodeAt(i);
  return bytes;
}

// `work`: {game, templateName, templateSize, saveAs, setName, detailsName,
// setBytes, detailsBytes}.
export function saveWork(storage, work) {
  const kept = { ...work };
  for (const key of ['setBytes', 'detailsBytes']) {
    kept[key] = work[key] && work[key].length <= TEXT_KEPT_MAX ? toBase64(work[key]) : null;
  }
  try {
    storage.setItem(KEY, JSON.stringify(kept));
    return true;
  } catch {
    return false;  // full, or refused: the page goes on without it
  }
}

export function loadWork(storage) {
  try {
    const kept = JSON.parse(storage.getItem(KEY) || 'null');
    if (kept === null || typeof kept !== 'object') return null;
    for (const key of ['setBytes', 'detailsBytes']) kept[key] = typeof kept[key] === 'string' ? fromBase64(kept[key]) : null;
    return kept;
  } catch {
    return null;
  }
}

// Values typed into the forms that the core had not yet taken when the
// page was left: [{key, slot, position, typed}], put back on the next
// visit.
const PENDING_KEY = 'zelvik-editor-pending';

export function savePending(storage, edits) {
  try {
    if (edits.length === 0) storage.removeItem(PENDING_KEY);
    else storage.setItem(PENDING_KEY, JSON.stringify(edits));
    return true;
  } catch {
    return false;
  }
}

const isEdit = (e) => e !== null && typeof e === 'object' && typeof e.key === 'string' && Number.isInteger(e.slot) &&
  Number.isInteger(e.position) && typeof e.typed === 'string';

export function loadPending(storage) {
  try {
    const edits = JSON.parse(storage.getItem(PENDING_KEY) || '[]');
    return Array.isArray(edits) ? edits.filter(isEdit) : [];
  } catch {
    return [];
  }
}

export function clearWork(storage) {
  for (const key of [KEY, PENDING_KEY]) {
    try {
      storage.removeItem(key);
    } catch {
      // nothing kept, nothing to clear
    }
  }
}
