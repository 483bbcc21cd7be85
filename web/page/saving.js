// Saving through the browser's downloads: one entry's file, or a ZIP.
import { baseName } from './format.js';
import { listOf, progress, runJob } from './job.js';
import { setStatus } from './panel.js';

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
    download(await item.archive.extract(index), name);
    setStatus(item, { words: ['savedZip', name] });
  } catch (error) {
    setStatus(item, { error });
  }
}

export function saveZip(item, indexes) {
  const list = listOf(item, indexes);
  if (list.length === 0) return setStatus(item, { words: ['nothingSelected'] });
  const zipName = `${baseName(item.file.name)}.zip`;
  return runJob(item, 'savingZip', list.length, async (job) => {
    const onProgress = (report) => {
      const done = report?.done ?? 0;
      const total = report?.total ?? list.length;
      progress(job, done, total, report?.totalBytes ? report.bytes / report.totalBytes : done / total);
    };
    const options = { onProgress, signal: job.controller.signal };
    if (indexes) options.indexes = list;
    const zip = await item.archive.extractAll(options);
    job.controller.signal.throwIfAborted();
    download(zip, zipName);
    return { words: ['savedZip', zipName] };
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
export function saveWaveZip(item, indexes) {
  const list = listOf(item, indexes);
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
