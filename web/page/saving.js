// Saving one entry's file through the browser's downloads, and ZIPs: into a
// file the user picks where the browser lets the page write one (then
// "Saved" means the file is whole on disk), else through the downloads.
import { baseName } from './format.js';
import { listOf, progress, runJob } from './job.js';
import { PageFailure } from './message.js';
import { setStatus } from './panel.js';
import { readThrough } from './reading.js';

// The ZIP writer knows no 64-bit extension: sizes and offsets end at 4 GiB.
const ZIP_LIMIT = 2 ** 32 - 1;
const ZIP_END_BYTES = 22;
// Local header, data descriptor and central record of one member, beside its name.
const ZIP_MEMBER_BYTES = 30 + 16 + 46;

const canPickSave = () => typeof window.showSaveFilePicker === 'function';

function download(blob, name) {
  const url = URL.createObjectURL(blob);
  const link = document.createElement('a');
  link.href = url;
  link.download = name;
  link.hidden = true;
  document.body.append(link);
  link.click();
  link.remove();
  // The download has taken its copy well before this.
  setTimeout(() => URL.revokeObjectURL(url), 60_000);
}

export async function saveOne(item, index) {
  try {
    const name = item.archive.entries[index].name;
    const blob = await item.archive.extract(index);
    await readThrough(blob);
    download(blob, name);
    setStatus(item, { words: ['savedZip', name] });
  } catch (error) {
    setStatus(item, { error });
  }
}

function fileBytes(entry) {
  return entry.length + (entry.wave?.headerBytes ?? 0);
}

// The size of the ZIP of members [{name, entry}]: refused before any work when
// it would not fit.
export function zipBytes(members) {
  const encoder = new TextEncoder();
  return members.reduce((sum, { name, entry }) => sum + fileBytes(entry) + ZIP_MEMBER_BYTES + 2 * encoder.encode(name).length, ZIP_END_BYTES);
}

// Asks where the ZIP goes, while the click still lets the page ask: a file
// handle, null for the downloads, or undefined when the user said no.
export async function pickZipFile(item, name) {
  if (!canPickSave()) return null;
  try {
    return await window.showSaveFilePicker({ suggestedName: name, types: [{ description: 'ZIP', accept: { 'application/zip': ['.zip'] } }] });
  } catch (error) {
    if (error?.name !== 'AbortError') setStatus(item, { error });
    return undefined;
  }
}

// Writes the ZIP into the picked file, or hands it to the downloads; the
// status that says which. The writable keeps its bytes aside until it closes.
export async function deliverZip(zip, target, name, job, share) {
  if (!target) {
    download(zip, name);
    return { words: ['handedZip', name] };
  }
  const writable = await target.createWritable();
  let written = 0;
  const total = zip.size;
  try {
    const counter = new TransformStream({
      transform(chunk, controller) {
        written += chunk.byteLength;
        progress(job, sizeText(written), sizeText(total), share + (1 - share) * (written / total), 'writingZip');
        controller.enqueue(chunk);
      },
    });
    await zip.stream().pipeThrough(counter).pipeTo(writable, { signal: job.controller.signal });
  } catch (error) {
    await writable.abort().catch(() => {});
    throw error;
  }
  return { words: ['savedZip', name] };
}

export function sizeText(bytes) {
  const units = ['B', 'KiB', 'MiB', 'GiB'];
  let value = bytes;
  let unit = 0;
  while (value >= 1024 && unit < units.length - 1) { value /= 1024; unit++; }
  return unit === 0 ? `${value} B` : `${value.toFixed(1)} ${units[unit]}`;
}

export async function saveZip(item, indexes) {
  const list = listOf(item, indexes);
  if (list.length === 0) return setStatus(item, { words: ['nothingSelected'] });
  const entries = item.archive.entries;
  if (zipBytes(list.map((i) => ({ name: entries[i].name, entry: entries[i] }))) > ZIP_LIMIT) {
    return setStatus(item, { error: new PageFailure('zip-too-large') });
  }
  const zipName = `${baseName(item.file.name)}.zip`;
  const target = await pickZipFile(item, zipName);
  if (target === undefined) return undefined;
  // Reading the entries is half the work when the page writes the ZIP itself.
  const share = target ? 0.5 : 1;
  return runJob(item, 'readingEntries', list.length, async (job) => {
    const onProgress = (report) => {
      const done = report?.done ?? 0;
      const total = report?.total ?? list.length;
      progress(job, done, total, share * (report?.totalBytes ? report.bytes / report.totalBytes : done / total));
    };
    const options = { onProgress, signal: job.controller.signal };
    if (indexes) options.indexes = list;
    const zip = await item.archive.extractAll(options);
    job.controller.signal.throwIfAborted();
    return deliverZip(zip, target, zipName, job, share);
  });
}

// A MIDI entry's WAVE file, rendered in a worker with progress and Cancel;
// named as its .mid file with .wav.
export function saveWave(item, index) {
  const name = item.archive.entries[index].name.replace(/\.mid$/i, '.wav');
  return runJob(item, 'renderingWave', 1, async (job) => {
    const onProgress = (report) => progress(job, 0, 1, report.fraction);
    const wave = await item.archive.render(index, { loops: item.waveLoops ?? 0, onProgress, signal: job.controller.signal });
    job.controller.signal.throwIfAborted();
    download(wave, name);
    return { words: ['savedZip', name] };
  });
}

// The WAVE files of every MIDI entry, or of the selected ones, in a ZIP.
export async function saveWaveZip(item, indexes) {
  // "All" is every entry that plays; a selection is taken as it is, and one
  // that can't be played says so.
  if (!indexes) await item.archive.midiFacts.catch(() => {});
  const list = indexes ? listOf(item, indexes) : listOf(item, null).filter((i) => item.archive.entries[i].midi?.duration !== undefined);
  if (list.length === 0) return setStatus(item, { words: ['nothingSelected'] });
  const zipName = `${baseName(item.file.name)}.zip`;
  return runJob(item, 'renderingWave', list.length, async (job) => {
    const onProgress = (report) => progress(job, report.done, report.total, report.fraction);
    const zip = await item.archive.renderAll({ indexes: list, loops: item.waveLoops ?? 0, onProgress, signal: job.controller.signal });
    job.controller.signal.throwIfAborted();
    download(zip, zipName);
    return { words: ['savedZip', zipName] };
  });
}
