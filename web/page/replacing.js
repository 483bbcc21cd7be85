// Replacing entries of an open archive from the page, and saving the
// changed archive. The module's replace takes a WAVE file in the entry's
// format (or, for a WLK entry the user lets keep its own, the file's); a
// WAVE in another format is first converted here (convert-wave.js) and the
// page says how. item.replaced holds, by index, { entry, fileName, steps }:
// the entry as the saved archive will hold it, the file chosen, and what
// the conversion did.
import { convertWave } from './convert-wave.js';
import { runJob } from './job.js';
import { renderPanel, setStatus } from './panel.js';
import { deliver, pickSaveFile } from './save-target.js';

// Refusals a conversion mends: another rate, channels or bits, or float samples.
function convertible(error) {
  return error?.code === 'format-mismatch' || (error?.code === 'not-wave' && error.waveProblem === 'float-samples');
}

// Replaces entry index of the item's archive by file; the status line says
// what was done, or why not.
export async function replaceEntry(item, index, file) {
  const { archive } = item;
  const entry = archive.entries[index];
  if (!entry || entry.name === null || !file) return;
  const takeFormat = archive.formatPerEntry && item.takeFormat === true;
  try {
    let steps = [];
    let replaced;
    try {
      replaced = await archive.replace(index, file, { takeFormat });
    } catch (error) {
      if (archive.holdsMidi || takeFormat || !convertible(error)) throw error;
      if (!entry.sampleRate) throw Object.assign(new Error('the entry has no sample rate'), { code: 'no-rate' });
      const from = error.code === 'format-mismatch'
        ? { sampleRate: error.sampleRate, channels: error.channels, bitsPerSample: error.bitsPerSample } : null;
      const to = { sampleRate: entry.sampleRate, channels: entry.channels, bitsPerSample: entry.bitsPerSample };
      let converted;
      try {
        converted = await convertWave(file, from, to);
      } catch (cause) {
        throw Object.assign(new Error(String(cause?.message ?? cause)), { code: 'undecodable' });
      }
      replaced = await archive.replace(index, new File([converted.blob], file.name, { type: 'audio/wav' }));
      steps = converted.steps;
    }
    (item.replaced ??= new Map()).set(index, { entry: replaced, fileName: file.name, steps });
    renderPanel(item);
    setStatus(item, { words: ['editReplaced', entry.name, file.name, steps] });
  } catch (error) {
    setStatus(item, { words: ['editRefused', entry.name, file.name, error] });
  }
}

// Puts an entry back as the archive holds it.
export function restoreEntry(item, index) {
  if (!item.replaced?.has(index)) return;
  item.archive.restore(index);
  item.replaced.delete(index);
  renderPanel(item);
  setStatus(item, { words: ['editRestored', item.archive.entries[index].name] });
}

// One chooser for every row's "Replace…", made once.
let chooser = null;
export function chooseReplacement(item, index) {
  if (!chooser) {
    chooser = document.createElement('input');
    chooser.type = 'file';
    chooser.accept = '.wav,.wave,.mid,.midi,audio/wav,audio/x-wav,audio/midi';
    chooser.hidden = true;
    chooser.id = 'replace-input';
    document.body.append(chooser);
  }
  chooser.onchange = () => {
    const [file] = chooser.files;
    chooser.value = '';
    replaceEntry(item, index, file);
  };
  chooser.click();
}

// The changed archive under the archive's own name, where the user says.
export async function saveArchive(item) {
  const name = item.file.name;
  const target = await pickSaveFile(name, (error) => setStatus(item, { error }));
  if (target === undefined) return;
  await runJob(item, 'editSaving', 1, async (job) => deliver(await item.archive.save(), target, name, job, 0));
}

// A view of the archive whose entries are as the saved archive will hold
// them, for the player: a replaced MIDI entry plays from its new file.
export function replacedView(item) {
  const { archive } = item;
  return Object.create(archive, { extract: { value: (index) => archive.extractReplaced(index) } });
}
