// Files kept between visits in the browser's IndexedDB: the template's
// bytes (with whether it is a quest the player opened), so that a page
// opened again can build at once. Nothing here leaves the machine. A file
// larger than FILE_KEPT_MAX is not kept, and the page says so. Where the
// browser gives no IndexedDB, or refuses it, nothing is kept and every
// call still answers.

export const FILE_KEPT_MAX = 64 << 20;
const DB = 'zelvik-editor';
const STORE = 'files';

function request(r) {
  return new Promise((resolve, reject) => {
    r.onsuccess = () => resolve(r.result);
    r.onerror = () => reject(r.error);
  });
}

// `idb`: the browser's indexedDB, or a stand-in of its shape; null keeps
// nothing. {get(key), put(key, file), remove(key), getData(key),
// putData(key, data)}: promises that never
// reject; get gives null when nothing is kept; put gives whether it was.
export function openFileStore(idb) {
  let db = null;
  const open = () => {
    if (db === null) {
      db = (async () => {
        const r = idb.open(DB, 1);
        r.onupgradeneeded = () => r.result.createObjectStore(STORE);
        return request(r);
      })();
    }
    return db;
  };
  const run = async (mode, body) => {
    if (!idb) return null;
    try {
      const d = await open();
      const tx = d.transaction(STORE, mode);
      const result = await request(body(tx.objectStore(STORE)));
      if (mode === 'readwrite') {
        await new Promise((resolve, reject) => {
          tx.oncomplete = resolve;
          tx.onerror = () => reject(tx.error);
          tx.onabort = () => reject(tx.error);
        });
      }
      return result;
    } catch {
      return null;
    }
  };
  return {
    async get(key) {
      const f = await run('readonly', (s) => s.get(key));
      return f && typeof f.name === 'string' && f.bytes instanceof Uint8Array ? f : null;
    },
    async put(key, file) {
      if (file.bytes.length > FILE_KEPT_MAX) {
        await run('readwrite', (s) => s.delete(key));
        return false;
      }
      return (await run('readwrite', (s) => s.put(file, key))) !== null;
    },
    async remove(key) {
      await run('readwrite', (s) => s.delete(key));
    },
    // Other data kept the same way (the history): given back as it was
    // put, or null; the caller checks its shape.
    getData: async (key) => (await run('readonly', (s) => s.get(key))) ?? null,
    putData: async (key, data) => (await run('readwrite', (s) => s.put(data, key))) !== null,
  };
}

// A store in memory of the same shape, for a browser without IndexedDB's
// help and for tests.
export function memoryFileStore() {
  const files = new Map();
  return {
    files,
    get: async (key) => (files.has(key) ? structuredClone(files.get(key)) : null),
    put: async (key, file) => {
      if (file.bytes.length > FILE_KEPT_MAX) {
        files.delete(key);
        return false;
      }
      files.set(key, structuredClone(file));
      return true;
    },
    remove: async (key) => {
      files.delete(key);
    },
    getData: async (key) => (files.has(key) ? structuredClone(files.get(key)) : null),
    putData: async (key, data) => {
      files.set(key, structuredClone(data));
      return true;
    },
  };
}
