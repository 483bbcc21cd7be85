// Saving into a folder the user picks, file by file: asks before replacing
// a file, never replaces an open archive, and leaves no half-written file.
import { fileBytes } from '../module/index.js';
import { $ } from './dom.js';
import { bytesDetail, listOf, progress, runJob } from './job.js';
import { panels, setStatus } from './panel.js';
import { writeBlob } from './streaming.js';
import { t } from './words.js';

export async function saveToFolder(item, indexes) {
  const list = listOf(item, indexes);
  if (list.length === 0) return setStatus(item, { words: ['nothingSelected'] });
  let folder;
  try {
    folder = await window.showDirectoryPicker({ id: 'wmdsplit', mode: 'readwrite' });
  } catch (error) {
    if (error?.name !== 'AbortError') setStatus(item, { error });
    return;
  }
  await runJob(item, 'savingFolder', list.length, async (job) => {
    const signal = job.controller.signal;
    let replaceAll = false;
    let written = 0;
    let skipped = 0;
    const kept = [];
    // The bar moves with the bytes written, inside large files too.
    const entries = item.archive.entries;
    const sizeOf = (i) => fileBytes(entries[i]);
    const totalBytes = list.reduce((sum, i) => sum + sizeOf(i), 0) || 1;
    let doneBytes = 0;
    const step = (n, index) => {
      doneBytes += sizeOf(index);
      progress(job, n + 1, list.length, doneBytes / totalBytes);
    };
    for (const [n, index] of list.entries()) {
      signal.throwIfAborted();
      const name = item.archive.entries[index].name;
      const existing = await existingFile(folder, name);
      if (existing) {
        if (await isOpenArchive(existing)) {
          skipped++;
          kept.push(['keptArchive', name]);
          step(n, index);
          continue;
        }
        if (!replaceAll) {
          const answer = await askReplace(name);
          if (answer === 'cancel') throw new DOMException('cancelled', 'AbortError');
          if (answer === 'skip') { skipped++; step(n, index); continue; }
          if (answer === 'replace-all') replaceAll = true;
        }
      }
      const onBytes = (bytes) => progress(job, n, list.length, (doneBytes + bytes) / totalBytes, undefined, bytesDetail(doneBytes + bytes, totalBytes));
      await writeFile(folder, name, existing, await item.archive.extract(index), signal, onBytes);
      written++;
      step(n, index);
    }
    return { words: ['savedFolder', written, skipped], notes: kept };
  });
}

async function existingFile(folder, name) {
  try {
    return await folder.getFileHandle(name);
  } catch (error) {
    if (error?.name === 'NotFoundError') return null;
    throw error;
  }
}

// An output name may be one of the open archives (a one-entry VOICE.WAV gives
// VOICE.wav): that file is never replaced.
async function isOpenArchive(handle) {
  let file = null;
  for (const item of panels) {
    const other = await item.handle;
    if (other && typeof handle.isSameEntry === 'function') {
      if (await handle.isSameEntry(other)) return true;
      continue;
    }
    file ??= await handle.getFile();
    if (file.name.toLowerCase() === item.file.name.toLowerCase() && file.size === item.file.size) return true;
  }
  return false;
}

// A cancelled or failed write leaves an existing file as it was (the
// writable keeps its bytes aside until it closes); a file made for it is removed.
async function writeFile(folder, name, existing, blob, signal, onBytes) {
  const handle = existing ?? await folder.getFileHandle(name, { create: true });
  try {
    await writeBlob(blob, await handle.createWritable(), { signal, onBytes });
  } catch (error) {
    if (!existing) await folder.removeEntry(name).catch(() => {});
    throw error;
  }
}

function askReplace(name) {
  const dialog = $('replace-dialog');
  $('replace-text').textContent = t('replaceText', name);
  dialog.returnValue = '';
  return new Promise((resolve) => {
    dialog.addEventListener('close', () => resolve(dialog.returnValue || 'cancel'), { once: true });
    dialog.showModal();
  });
}
