// The wmdsplit page: open archives, list their entries, play, save.
// Every byte it shows or saves comes from the engine module; the page only
// arranges it on screen and on disk. This file wires the page's events to
// the parts that do the work.
import { openArchive } from '../module/index.js';
import { showBank, startBank } from './bank.js';
import { $, escapeHtml } from './dom.js';
import { cancelEverything, saveEverything, showEverything } from './everything.js';
import { saveToFolder } from './folder.js';
import { number } from './format.js';
import { addPanel, closePanel, panels, renderPanel, renderPanels, setStatus } from './panel.js';
import { onPlayEnd, onPlayFailure, play, playerControl, playingFrom, showName, step, stopPlaying } from './player.js';
import { addNewFiles, isSoundFile, showNewArchive, startNewArchive } from './new-archive.js';
import { chooseReplacement, replaceEntry, restoreEntry, saveArchive } from './replacing.js';
import { saveOne, saveWave, saveWaveZip, saveZip } from './saving.js';
import { filterInput, tableClick, tableKey } from './table-keys.js';
import { showFacts } from './table-scroll.js';
import { changeSelection } from './table-selection.js';
import { language, switchLanguage, t } from './words.js';

function applyWords() {
  const lang = language();
  document.documentElement.lang = lang;
  for (const el of document.querySelectorAll('[data-text]')) el.textContent = t(el.dataset.text);
  // Both names, each in its own language: the switch reads without a Japanese font.
  const button = $('language');
  button.innerHTML = `<span lang="en"${lang === 'en' ? ' class="current"' : ''}>English</span> / <span lang="ja"${
    lang === 'ja' ? ' class="current"' : ''}>日本語</span><span class="visually-hidden">: ${escapeHtml(t('switchLabel'))}</span>`;
  showName();
  showBank();
  showNewArchive();
  renderPanels();
}

// A user bank that turns out unreadable on first use is dropped by the
// module; the bank section says so.
function playFailed(item, error, index = null) {
  setStatus(item, { error, retry: index });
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
    case 'play': return play(item, index).catch((error) => playFailed(item, error, index));
    case 'retry-play': {
      const entry = Number(button.dataset.index);
      setStatus(item, null);
      return play(item, entry).catch((error) => playFailed(item, error, entry));
    }
    case 'save': return saveOne(item, index);
    case 'save-wave': return saveWave(item, index).then(() => showBank());
    case 'wave-all': return saveWaveZip(item, null).then(() => showBank());
    case 'wave-selected': return saveWaveZip(item, selected()).then(() => showBank());
    case 'zip-all': return saveZip(item, null);
    case 'zip-selected': return saveZip(item, selected());
    case 'folder-all': return saveToFolder(item, null);
    case 'folder-selected': return saveToFolder(item, selected());
    case 'replace': return chooseReplacement(item, index);
    case 'restore': return restoreEntry(item, index);
    case 'save-archive': return saveArchive(item);
  }
}

// The same file chosen again: its panel, not a second one.
function openPanelOf(file) {
  return panels.find((p) => p.file.name === file.name && p.file.size === file.size && p.file.lastModified === file.lastModified);
}

function openFiles(files, handles = []) {
  files.forEach((file, i) => {
    const open = openPanelOf(file);
    if (open) {
      open.el.scrollIntoView({ block: 'start' });
      open.el.querySelector('h2').focus();
      $('announcer').textContent = t('alreadyOpen', file.name);
      return;
    }
    const item = addPanel(file, handles[i] ?? null);
    item.el.addEventListener('click', (event) => {
      if (item.archive && tableClick(item, event)) return;
      onPanelClick(item, event);
    });
    item.el.addEventListener('change', (event) => {
      if (event.target.matches('[data-option="take-format"]')) item.takeFormat = event.target.checked;
      else changeSelection(item, event);
    });
    item.el.addEventListener('input', (event) => filterInput(item, event));
    item.el.addEventListener('keydown', (event) => {
      if (!item.archive) return;
      tableKey(item, event, {
        play: (index) => play(item, index, { fromRow: true }).catch((error) => playFailed(item, error, index)),
        save: (index) => saveOne(item, index),
        replace: (index) => chooseReplacement(item, index),
        restore: (index) => restoreEntry(item, index),
      });
    });
    // The table is drawn from the directory; MIDI entries' facts fill its rows as they come.
    Promise.resolve().then(() => openArchive(file, { midiFacts: 'later' })).then((archive) => {
      item.archive = archive;
      item.factsPending = archive.holdsMidi;
      renderPanel(item);
      showEverything();
      $('announcer').textContent = t('opened', file.name, number(archive.count));
      archive.midiFacts.then(() => panels.includes(item) && showFacts(item), (error) => {
        if (!panels.includes(item)) return;
        showFacts(item);
        setStatus(item, { error });
      });
    }, (error) => {
      item.error = error;
      renderPanel(item);
    });
  });
}

// WAVE and MIDI files go to the new archive; everything else opens as an archive.
async function takeFiles(files, handles = []) {
  const sound = await Promise.all(files.map(isSoundFile));
  addNewFiles(files.filter((_, i) => sound[i]));
  const rest = files.map((file, i) => [file, handles[i] ?? null]).filter((_, i) => !sound[i]);
  if (rest.length) openFiles(rest.map(([file]) => file), rest.map(([, handle]) => handle));
}

$('file-input').addEventListener('change', (event) => {
  takeFiles([...event.target.files]);
  event.target.value = '';
});

$('language').addEventListener('click', () => {
  switchLanguage();
  applyWords();
});

// Files dropped anywhere on the page open; nothing else that is dragged in does.
const carriesFiles = (event) => [...(event.dataTransfer?.types ?? [])].includes('Files');
// The row a file is dragged over or dropped on: its entry is replaced.
function rowUnder(event) {
  const row = event.target.closest?.('tbody tr[data-index]');
  const item = row && panels.find((p) => p.archive && p.el.contains(row));
  return item ? { item, row, index: Number(row.dataset.index) } : null;
}
function markDropRow(row) {
  for (const el of document.querySelectorAll('tr.drop-target')) if (el !== row) el.classList.remove('drop-target');
  row?.classList.add('drop-target');
}
document.addEventListener('dragover', (event) => {
  if (!carriesFiles(event)) return;
  event.preventDefault();
  event.dataTransfer.dropEffect = 'copy';
  document.body.classList.add('dragging');
  markDropRow(rowUnder(event)?.row ?? null);
});
document.addEventListener('dragleave', (event) => {
  if (event.relatedTarget === null) {
    document.body.classList.remove('dragging');
    markDropRow(null);
  }
});
document.addEventListener('drop', (event) => {
  document.body.classList.remove('dragging');
  markDropRow(null);
  if (!carriesFiles(event)) return;
  event.preventDefault();
  const onRow = rowUnder(event);
  if (onRow) {
    replaceEntry(onRow.item, onRow.index, event.dataTransfer.files[0]);
    return;
  }
  const files = [];
  const handles = [];
  for (const entry of event.dataTransfer.items) {
    if (entry.kind !== 'file') continue;
    // The handle must be asked for during the event; it lets a folder save recognise the archive itself.
    handles.push(entry.getAsFileSystemHandle?.().catch(() => null) ?? null);
    files.push(entry.getAsFile());
  }
  const kept = files.map((file, i) => [file, handles[i]]).filter(([file]) => file);
  takeFiles(kept.map(([file]) => file), kept.map(([, handle]) => handle));
});

// Stopping hands the focus back to the row or the Play button the entry was
// started from, when it was in the player bar or would fall to the page.
function stopAndReturn() {
  const from = playingFrom();
  const lost = $('player-bar').contains(document.activeElement) || document.activeElement === document.body;
  stopPlaying();
  if (!from || !lost) return;
  const row = from.item.el.querySelector(`tr[data-index="${from.index}"]`);
  (from.fromRow ? row : row?.querySelector('[data-action="play"]') ?? row)?.focus();
}

$('player-close').addEventListener('click', stopAndReturn);

$('player-previous').addEventListener('click', () => step(-1, playFailed));
$('player-next').addEventListener('click', () => step(1, playFailed));
// Going on by itself: the next entry with sound when one ends, else the end.
onPlayEnd(() => {
  if (!$('auto-advance').checked) return;
  if (!step(1, playFailed)) stopAndReturn();
});

// The skip link leads to the player while something plays, else to the archives.
$('skip-link').addEventListener('click', (event) => {
  event.preventDefault();
  const target = playerControl() ?? $('archives');
  target.focus();
  target.scrollIntoView({ block: 'nearest' });
});

$('save-everything').addEventListener('click', saveEverything);
$('everything-cancel').addEventListener('click', cancelEverything);

// Escape stops what plays, wherever the focus is (a dialog keeps its own Escape).
document.addEventListener('keydown', (event) => {
  if (event.key !== 'Escape' || event.defaultPrevented || document.querySelector('dialog[open]') || !playingFrom()) return;
  stopAndReturn();
});

applyWords();
startBank();
startNewArchive();
