// The wmdsplit page: open archives, list their entries, play, save.
// Every byte it shows or saves comes from the engine module; the page only
// arranges it on screen and on disk. This file wires the page's events to
// the parts that do the work.
import { openArchive } from '../engine/module.js';
import { showBank, startBank } from './bank.js';
import { $ } from './dom.js';
import { saveToFolder } from './folder.js';
import { addPanel, closePanel, panels, renderPanel, setStatus } from './panel.js';
import { onPlayFailure, play, showName, stopPlaying } from './player.js';
import { saveOne, saveWave, saveWaveZip, saveZip } from './saving.js';
import { changeSelection } from './table.js';
import { language, switchLanguage, t } from './words.js';

function applyWords() {
  const lang = language();
  document.documentElement.lang = lang;
  for (const el of document.querySelectorAll('[data-text]')) el.textContent = t(el.dataset.text);
  const button = $('language');
  button.textContent = t('switchTo');
  button.lang = lang === 'ja' ? 'en' : 'ja';
  button.setAttribute('aria-label', t('switchLabel'));
  showName();
  showBank();
  for (const item of panels) renderPanel(item);
}

// A user bank that turns out unreadable on first use is dropped by the
// module; the bank section says so.
function playFailed(item, error) {
  setStatus(item, { error });
  showBank();
}
onPlayFailure(playFailed);

function onPanelClick(item, event) {
  const button = event.target.closest('[data-action]');
  if (!button || button.disabled) return;
  const index = Number(button.closest('tr')?.dataset.index);
  const selected = () => [...item.selected].sort((x, y) => x - y);
  switch (button.dataset.action) {
    case 'close': return closePanel(item);
    case 'cancel': return item.job?.controller.abort();
    case 'play': return play(item, index).catch((error) => playFailed(item, error));
    case 'save': return saveOne(item, index);
    case 'save-wave': return saveWave(item, index).then(() => showBank());
    case 'wave-all': return saveWaveZip(item, null).then(() => showBank());
    case 'wave-selected': return saveWaveZip(item, selected()).then(() => showBank());
    case 'zip-all': return saveZip(item, null);
    case 'zip-selected': return saveZip(item, selected());
    case 'folder-all': return saveToFolder(item, null);
    case 'folder-selected': return saveToFolder(item, selected());
  }
}

function openFiles(files, handles = []) {
  files.forEach((file, i) => {
    const item = addPanel(file, handles[i] ?? null);
    item.el.addEventListener('click', (event) => onPanelClick(item, event));
    item.el.addEventListener('change', (event) => changeSelection(item, event));
    Promise.resolve().then(() => openArchive(file)).then((archive) => {
      item.archive = archive;
      renderPanel(item);
      $('announcer').textContent = t('opened', file.name, archive.count);
    }, (error) => {
      item.error = error;
      renderPanel(item);
    });
  });
}

$('file-input').addEventListener('change', (event) => {
  openFiles([...event.target.files]);
  event.target.value = '';
});

$('language').addEventListener('click', () => {
  switchLanguage();
  applyWords();
});

// Files dropped anywhere on the page open; nothing else that is dragged in does.
const carriesFiles = (event) => [...(event.dataTransfer?.types ?? [])].includes('Files');
document.addEventListener('dragover', (event) => {
  if (!carriesFiles(event)) return;
  event.preventDefault();
  event.dataTransfer.dropEffect = 'copy';
  document.body.classList.add('dragging');
});
document.addEventListener('dragleave', (event) => {
  if (event.relatedTarget === null) document.body.classList.remove('dragging');
});
document.addEventListener('drop', (event) => {
  document.body.classList.remove('dragging');
  if (!carriesFiles(event)) return;
  event.preventDefault();
  const files = [];
  const handles = [];
  for (const entry of event.dataTransfer.items) {
    if (entry.kind !== 'file') continue;
    // The handle must be asked for during the event; it lets a folder save recognise the archive itself.
    handles.push(entry.getAsFileSystemHandle?.().catch(() => null) ?? null);
    files.push(entry.getAsFile());
  }
  const kept = files.map((file, i) => [file, handles[i]]).filter(([file]) => file);
  openFiles(kept.map(([file]) => file), kept.map(([, handle]) => handle));
});

$('player-close').addEventListener('click', stopPlaying);

applyWords();
startBank();
