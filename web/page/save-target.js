// Where a saved file goes: into a file the user picks, where the browser
// lets the page write one (then "Saved" means the file is whole and
// closed), else to the browser's downloads (then the page says it handed
// the file over, and no more).
import { download } from './download.js';
import { sizeText } from './format.js';
import { progress } from './job.js';
import { readThrough, writeBlob } from './streaming.js';

const TYPES = {
  zip: { description: 'ZIP', accept: { 'application/zip': ['.zip'] } },
  wav: { description: 'WAVE', accept: { 'audio/wav': ['.wav'] } },
  mid: { description: 'MIDI', accept: { 'audio/midi': ['.mid'] } },
};

export const canPickSave = () => typeof window.showSaveFilePicker === 'function';

// Asks where the file goes, while the click still lets the page ask: a file
// handle, null for the downloads, or undefined when the user said no or
// the picker failed (told to onError).
export async function pickSaveFile(name, onError) {
  if (!canPickSave()) return null;
  const type = TYPES[name.slice(name.lastIndexOf('.') + 1).toLowerCase()];
  try {
    return await window.showSaveFilePicker({ suggestedName: name, ...(type ? { types: [type] } : {}) });
  } catch (error) {
    if (error?.name !== 'AbortError') onError(error);
    return undefined;
  }
}

// Writes blob into the picked file, or hands it to the downloads; the status
// that says which. Writing is the part of the job's bar after share. With
// check, a file for the downloads is read through in the page first: one
// cut from an archive that changed fails here, not in the download.
export async function deliver(blob, target, name, job, share, { check = false } = {}) {
  const total = blob.size;
  const signal = job.controller.signal;
  const moved = (words) => (bytes) => progress(job, sizeText(bytes), sizeText(total), share + (1 - share) * (bytes / (total || 1)), words);
  if (!target) {
    if (check) await readThrough(blob, { signal, onBytes: moved('checkingFile') });
    signal.throwIfAborted();
    download(blob, name);
    return { words: ['handed', name] };
  }
  const writable = await target.createWritable();
  await writeBlob(blob, writable, { signal, onBytes: moved('writingFile') });
  return { words: ['saved', name] };
}
