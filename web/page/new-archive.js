// A new archive made on the page: WAVE or MIDI files dropped on the page
// (or chosen) are listed in order, can be moved and taken out, and the
// module writes the archive of the kind its name says. A DAT entry must be
// 11025 Hz 16-bit mono and a WLK one 8-bit or 16-bit mono or 8-bit
// stereo: a WAVE file in another format is converted to the nearest of
// those first, and the status says so.
import { createArchive } from '../module/index.js';
import { convertWave } from './convert-wave.js';
import { $, escapeHtml } from './dom.js';
import { runJob } from './job.js';
import { deliver, pickSaveFile } from './save-target.js';
import { t } from './words.js';

const files = [];  // { file, id }, in the archive's order
let nextId = 1;
let nameTyped = false;
const owner = { el: null, job: null, status: null, show: () => showNewArchive() };

// Whether a file is a WAVE or MIDI file by its first bytes (never by its
// name: an archive's name may end in anything).
export async function isSoundFile(file) {
  const head = new Uint8Array(await file.slice(0, 12).arrayBuffer().catch(() => new ArrayBuffer(0)));
  const text = String.fromCharCode(...head);
  return (text.startsWith('RIFF') && text.slice(8, 12) === 'WAVE') || text.startsWith('MThd');
}

export function addNewFiles(list) {
  if (list.length === 0) return;
  for (const file of list) files.push({ file, id: nextId++ });
  if (!nameTyped) $('new-name').value = suggestedName();
  owner.status = { words: ['newAdded', list.length] };
  showNewArchive();
  $('new-archive').scrollIntoView({ block: 'nearest' });
}

function suggestedName() {
  return files.length && files[0].file.name.toLowerCase().endsWith('.mid') ? 'NEW.MLK' : 'NEW.WLK';
}

export function showNewArchive() {
  const list = $('new-list');
  const focused = document.activeElement?.closest?.('#new-list [data-move], #new-list [data-remove]');
  const keep = focused && { id: focused.closest('li').dataset.id, what: focused.dataset.move ?? 'remove' };
  list.innerHTML = files.map(({ file, id }, k) => {
    const name = escapeHtml(file.name);
    const button = (what, word, off) => `<button type="button" class="quiet" ${what === 'remove' ? 'data-remove' : `data-move="${what}"`}${
      off ? ' disabled' : ''} aria-label="${escapeHtml(t(word, file.name))}">${escapeHtml(t(`${word}Short`))}</button>`;
    return `<li data-id="${id}"><span class="new-file">${name}</span>${button('up', 'newUp', k === 0)}${
      button('down', 'newDown', k === files.length - 1)}${button('remove', 'newRemove', false)}</li>`;
  }).join('');
  list.hidden = files.length === 0;
  $('new-write').disabled = files.length === 0 || owner.job !== null;
  const status = owner.status;
  $('new-status').innerHTML = !status ? '' : escapeHtml(status.error ? t('newRefused', status.error, status.file) : t(...status.words));
  if (keep) {
    const li = list.querySelector(`li[data-id="${keep.id}"]`);
    const again = li?.querySelector(keep.what === 'remove' ? '[data-remove]' : `[data-move="${keep.what}"]`);
    (again && !again.disabled ? again : li?.querySelector('button:not(:disabled)') ?? $('new-input'))?.focus();
  }
}

function onListClick(event) {
  const button = event.target.closest('button');
  const li = button?.closest('li');
  if (!li) return;
  const k = files.findIndex((f) => String(f.id) === li.dataset.id);
  if (button.dataset.move) {
    const to = k + (button.dataset.move === 'up' ? -1 : 1);
    if (to < 0 || to >= files.length) return;
    [files[k], files[to]] = [files[to], files[k]];
  } else {
    files.splice(k, 1);
    // The focus goes to the next file's Remove, else the previous one's, else the chooser.
    const next = files[k] ?? files[k - 1];
    showNewArchive();
    (next ? $('new-list').querySelector(`li[data-id="${next.id}"] [data-remove]`) : $('new-input'))?.focus();
    return;
  }
  showNewArchive();
}

// The format nearest to the file's that a new entry can hold: a new
// archive refuses another format only for DAT entries, which are fixed,
// and a format no code means only for WLK entries.
function formatFor(error) {
  if (error.code === 'format-mismatch') return { sampleRate: 11025, channels: 1, bitsPerSample: 16 };
  const rate = error.sampleRate || 22050;
  return error.bitsPerSample === 8 && error.channels === 2 ? { sampleRate: rate, channels: 2, bitsPerSample: 8 }
    : { sampleRate: rate, channels: 1, bitsPerSample: error.bitsPerSample === 8 ? 8 : 16 };
}

// The archive of the files as they are, converting those the kind can't
// hold: each refusal names the file, which is converted and tried again.
async function writeArchive() {
  const name = $('new-name').value.trim();
  const signed = $('new-signed').checked;
  const target = await pickSaveFile(name, (error) => { owner.status = { error, file: name }; showNewArchive(); });
  if (target === undefined) return;
  await runJob(owner, 'newWriting', 1, async (job) => {
    const inputs = files.map((f) => f.file);
    const notes = [];
    for (let tries = 0; ; tries++) {
      try {
        const archive = await createArchive(name, inputs, { signed });
        const delivered = await deliver(archive, target, name, job, 0);
        return { words: ['newWritten', delivered.words[0] === 'saved', name, inputs.length, notes] };
      } catch (error) {
        const mendable = (error.code === 'format-mismatch' || error.code === 'cannot-hold'
          || (error.code === 'not-wave' && error.waveProblem === 'float-samples')) && tries < 2 * inputs.length;
        if (!mendable) return { error, file: inputs[error.input]?.name ?? name };
        const k = error.input;
        const converted = await convertWave(inputs[k], error.code === 'not-wave' ? null : error, formatFor(error));
        inputs[k] = new File([converted.blob], inputs[k].name, { type: 'audio/wav' });
        notes.push([inputs[k].name, converted.steps]);
      }
    }
  });
}

export function startNewArchive() {
  owner.el = $('new-archive');
  $('new-input').addEventListener('change', (event) => {
    addNewFiles([...event.target.files]);
    event.target.value = '';
  });
  $('new-list').addEventListener('click', onListClick);
  $('new-name').addEventListener('input', () => { nameTyped = true; });
  $('new-write').addEventListener('click', writeArchive);
  showNewArchive();
}
