// The saves of an archive's panel: one entry's file, ZIPs of its files, and
// a MIDI entry's WAVE file or a ZIP of them, each with its progress bar and
// Cancel, ending with a status that says where the file went.
import { checkWaveSize, fileBytes, waveZipMembers } from '../module/index.js';
import { checkZipSize } from '../zip/size.js';
import { baseName, MIDI_PROBLEM_WORDS, sizeText } from './format.js';
import { bytesDetail, listOf, progress, runJob } from './job.js';
import { setStatus } from './panel.js';
import { deliver, pickSaveFile } from './save-target.js';

// One entry's file: read by the engine, then written into the file the user
// picked, or read through once more by the page and handed to the downloads.
export async function saveOne(item, index) {
  const name = item.archive.entries[index].name;
  const target = await pickSaveFile(name, (error) => setStatus(item, { error }));
  if (target === undefined) return undefined;
  return runJob(item, 'readingFile', 1, async (job) => {
    const signal = job.controller.signal;
    const onProgress = ({ bytes, totalBytes }) => progress(job, sizeText(bytes), sizeText(totalBytes), 0.5 * (bytes / (totalBytes || 1)));
    const blob = await item.archive.extract(index, { onProgress, signal });
    signal.throwIfAborted();
    return deliver(blob, target, name, job, 0.5, { check: true });
  });
}

// The members of a ZIP of an archive's entries, as the ZIP's size needs them.
export function zipMembers(entries, list, folder = '') {
  return list.map((i) => ({ name: `${folder}${entries[i].name}`, bytes: fileBytes(entries[i]) }));
}

// Where a ZIP of an archive's files goes, named after the archive: refused
// before any work when its members would pass 4 GiB. Undefined where it
// goes nowhere: refused, or the picker cancelled.
async function zipTarget(item, members) {
  try {
    checkZipSize(members);
  } catch (error) {
    setStatus(item, { error });
    return undefined;
  }
  const zipName = `${baseName(item.file.name)}.zip`;
  const target = await pickSaveFile(zipName, (error) => setStatus(item, { error }));
  return target === undefined ? undefined : { zipName, target };
}

export async function saveZip(item, indexes) {
  const list = listOf(item, indexes);
  if (list.length === 0) return setStatus(item, { words: ['nothingSelected'] });
  const picked = await zipTarget(item, zipMembers(item.archive.entries, list));
  if (picked === undefined) return undefined;
  const { zipName, target } = picked;
  // Reading the entries is half the work when the page writes the ZIP itself.
  const share = target ? 0.5 : 1;
  return runJob(item, 'readingEntries', list.length, async (job) => {
    const onProgress = (report) => {
      const done = report?.done ?? 0;
      const total = report?.total ?? list.length;
      const fraction = report?.totalBytes ? report.bytes / report.totalBytes : done / total;
      progress(job, done, total, share * fraction, undefined, report?.totalBytes ? bytesDetail(report.bytes, report.totalBytes) : null);
    };
    const options = { onProgress, signal: job.controller.signal };
    if (indexes) options.indexes = list;
    const zip = await item.archive.extractAll(options);
    job.controller.signal.throwIfAborted();
    return deliver(zip, target, zipName, job, share);
  });
}

// A MIDI entry's WAVE file, rendered in a worker with progress and Cancel;
// named as its .mid file with .wav.
export async function saveWave(item, index) {
  const entry = item.archive.entries[index];
  const name = entry.name.replace(/\.mid$/i, '.wav');
  // Refused before any work: a file that would pass 4 GiB.
  try {
    if (entry.midi?.duration !== undefined) checkWaveSize(entry.midi, { loops: item.waveLoops ?? 0 });
  } catch (error) {
    return setStatus(item, { error });
  }
  const target = await pickSaveFile(name, (error) => setStatus(item, { error }));
  if (target === undefined) return undefined;
  const share = target ? 0.9 : 1;
  return runJob(item, 'renderingOne', 1, async (job) => {
    const onProgress = (report) => progress(job, Math.floor(report.fraction * 100), 100, share * report.fraction);
    const wave = await item.archive.render(index, { loops: item.waveLoops ?? 0, onProgress, signal: job.controller.signal });
    job.controller.signal.throwIfAborted();
    return deliver(wave, target, name, job, share);
  });
}

// The WAVE files of every MIDI entry, or of the selected ones, in a ZIP.
export async function saveWaveZip(item, indexes) {
  // "All" is every entry that plays; a selection is taken as it is, and one
  // that can't be played says so.
  // its entries that can't be played are left out, named.
  await item.archive.midiFacts.catch(() => {});
  const { entries } = item.archive;
  const chosen = indexes ? listOf(item, indexes) : listOf(item, null).filter((i) => entries[i].midi?.duration !== undefined);
  if (chosen.length === 0) return setStatus(item, { words: ['nothingSelected'] });
  const list = chosen.filter((i) => !entries[i].midi?.error);
  // Each left out as [name, why]: the words name why in the language shown.
  const leftOut = chosen.filter((i) => entries[i].midi?.error)
    .map((i) => [entries[i].name, MIDI_PROBLEM_WORDS[entries[i].midi.error] ?? 'rowDamaged']);
  if (list.length === 0) return setStatus(item, { words: ['midiNoneToRender', leftOut] });
  const loops = item.waveLoops ?? 0;
  const picked = await zipTarget(item, waveZipMembers(list.filter((i) => entries[i].midi).map((i) => entries[i]), { loops }));
  if (picked === undefined) return undefined;
  const { zipName, target } = picked;
  const share = target ? 0.9 : 1;
  return runJob(item, 'renderingWave', list.length, async (job) => {
    const onProgress = (report) => progress(job, report.done, report.total, share * report.fraction, undefined, percent(report.fraction));
    const zip = await item.archive.renderAll({ indexes: list, loops, onProgress, signal: job.controller.signal });
    job.controller.signal.throwIfAborted();
    const status = await deliver(zip, target, zipName, job, share);
    return { ...status, notes: leftOut.length ? [['midiLeftOut', leftOut]] : [] };
  });
}

const percent = (fraction) => `${Math.floor(fraction * 100)} %`;
