// The user's own sound bank, kept across visits in IndexedDB (which a
// file:// page may use): the file itself, with the name it showed.
const DB = 'wmdsplit';
const STORE = 'sound-bank';
const KEY = 'bank';

function open() {
  return new Promise((resolve, reject) => {
    const request = indexedDB.open(DB, 1);
    request.onupgradeneeded = () => request.result.createObjectStore(STORE);
    request.onsuccess = () => resolve(request.result);
    request.onerror = () => reject(request.error);
  });
}

async function run(mode, use) {
  const db = await open();
  try {
    return await new Promise((resolve, reject) => {
      const transaction = db.transaction(STORE, mode);
      const request = use(transaction.objectStore(STORE));
      transaction.oncomplete = () => resolve(request?.result);
      transaction.onerror = () => reject(transaction.error);
      transaction.onabort = () => reject(transaction.error);
    });
  } finally {
    db.close();
  }
}

// { blob, name, fileName } or null; null too where storage is off.
export async function rememberedBank() {
  try {
    return (await run('readonly', (store) => store.get(KEY))) ?? null;
  } catch {
    return null;
  }
}

// Resolves to false where the bank could not be kept (it is still used
// for this visit).
export async function rememberBank(file, { name, fileName }) {
  try {
    const blob = new Blob([file], { type: file.type });
    await run('readwrite', (store) => store.put({ blob, name, fileName }, KEY));
    return true;
  } catch {
    return false;
  }
}

export async function forgetBank() {
  try {
    await run('readwrite', (store) => store.delete(KEY));
  } catch { /* nothing kept, then */ }
}
