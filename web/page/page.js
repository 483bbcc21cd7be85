// The wmdsplit page: open archives, list their entries, play, save.
// Every byte it shows or saves comes from the engine module; the page only
// arranges it on screen and on disk.
import { openArchive } from './wmdsplit.mjs';

// --- Words ----------------------------------------------------------------

const WORDS = {
  en: {
    lead: 'Look into old game sound archives (.WLK, .MLK, .DAT), listen, and save the entries. Nothing leaves your computer.',
    switchTo: '日本語',
    switchLabel: '日本語で表示する (show the page in Japanese)',
    openHeading: 'Open archives',
    dropHint: 'Drop one or more archives anywhere on this page, or',
    chooseFiles: 'Choose archives…',
    privacy: 'The files are read here, in this browser tab; nothing is uploaded.',
    kind: 'Kind',
    layout: 'WLK layout',
    entries: 'Entries',
    size: 'Size',
    plain: 'plain',
    signed: 'signed',
    extended: 'extended',
    none: '—',
    opening: 'Reading the archive…',
    close: 'Close',
    closeLabel: (name) => `Close ${name}`,
    saveAllZip: 'Save all as ZIP',
    saveSelectedZip: 'Save selected as ZIP',
    saveAllFolder: 'Save all into a folder…',
    saveSelectedFolder: 'Save selected into a folder…',
    cancel: 'Cancel',
    tableCaption: (name, n) => `Entries of ${name}: ${n}`,
    selectAll: 'Select every entry that has a file',
    select: (name) => `Select ${name}`,
    colNumber: 'No.',
    colName: 'Output file',
    colFormat: 'Format',
    colLength: 'Length (bytes)',
    colDuration: 'Duration',
    colStart: 'Start offset',
    colActions: 'Actions',
    noFile: 'no file (length 0)',
    midi: 'MIDI',
    mono: 'mono',
    stereo: 'stereo',
    channels: (n) => `${n} channels`,
    bits: (n) => `${n}-bit`,
    play: 'Play',
    playLabel: (name) => `Play ${name}`,
    save: 'Save',
    saveLabel: (name) => `Save ${name}`,
    stop: 'Stop',
    nowPlaying: (name) => `Playing ${name}`,
    progressLabel: 'Saving progress',
    savingZip: (done, total) => `Making the ZIP: ${done} of ${total} files`,
    savingFolder: (done, total) => `Writing into the folder: ${done} of ${total} files`,
    savedZip: (name) => `Saved ${name}.`,
    savedFolder: (written, skipped) => `Wrote ${written} file${written === 1 ? '' : 's'} into the folder` + (skipped ? `, skipped ${skipped}.` : '.'),
    cancelled: 'Saving was cancelled. No half-written file was left behind.',
    nothingSelected: 'Select entries first, with the boxes in the first column.',
    opened: (name, n) => `${name} opened: ${n} entries.`,
    replaceTitle: 'Replace the existing file?',
    replaceText: (name) => `The folder already holds a file named “${name}”.`,
    replace: 'Replace',
    replaceAll: 'Replace all',
    skip: 'Skip',
    cancelSave: 'Cancel the save',
    keptArchive: (name) => `“${name}” is one of the open archives, so it was not replaced.`,
    explainNotFound: 'The file could not be read. It may have been moved or removed, or the browser was not allowed to read it.',
    explainUnknown: 'The kind of archive could not be told, or its directory is damaged: the third letter from the end of the name must be W, M or D (as in .WLK, .MLK, .DAT), the archive must hold its whole entry count and directory, and a WLK or DAT archive holds at most 999 entries.',
    explainCannotCreate: 'An output file could not be written, for example because the disk is full or the folder may not be written to.',
    explainUnreadable: 'The browser can no longer read the file: it was changed, moved or removed after it was opened. Open it again.',
    explainOther: 'Something unexpected went wrong; the details follow.',
    languageName: 'English',
  },
  ja: {
    lead: '昔のゲームのサウンドアーカイブ（.WLK・.MLK・.DAT）の中身を見て、聴いて、保存できます。ファイルはこのコンピューターの外へ出ません。',
    switchTo: 'English',
    switchLabel: 'Show the page in English（英語で表示する）',
    openHeading: 'アーカイブを開く',
    dropHint: 'アーカイブ（複数可）をこのページのどこかにドロップするか、',
    chooseFiles: 'アーカイブを選ぶ…',
    privacy: 'ファイルはこのブラウザーのタブの中で読み込まれ、どこにも送信されません。',
    kind: '形式',
    layout: 'WLK の構成',
    entries: '項目数',
    size: 'サイズ',
    plain: '標準',
    signed: '署名付き',
    extended: '拡張',
    none: '—',
    opening: 'アーカイブを読み込んでいます…',
    close: '閉じる',
    closeLabel: (name) => `${name} を閉じる`,
    saveAllZip: 'すべて ZIP で保存',
    saveSelectedZip: '選んだものを ZIP で保存',
    saveAllFolder: 'すべてフォルダーに保存…',
    saveSelectedFolder: '選んだものをフォルダーに保存…',
    cancel: '中止',
    tableCaption: (name, n) => `${name} の項目：${n} 個`,
    selectAll: 'ファイルになる項目をすべて選ぶ',
    select: (name) => `${name} を選ぶ`,
    colNumber: '番号',
    colName: '出力ファイル名',
    colFormat: '形式',
    colLength: '長さ（バイト）',
    colDuration: '再生時間',
    colStart: '開始位置',
    colActions: '操作',
    noFile: 'ファイルなし（長さ 0）',
    midi: 'MIDI',
    mono: 'モノラル',
    stereo: 'ステレオ',
    channels: (n) => `${n} チャンネル`,
    bits: (n) => `${n} ビット`,
    play: '再生',
    playLabel: (name) => `${name} を再生`,
    save: '保存',
    saveLabel: (name) => `${name} を保存`,
    stop: '停止',
    nowPlaying: (name) => `再生中：${name}`,
    progressLabel: '保存の進み具合',
    savingZip: (done, total) => `ZIP を作成中：${total} 個中 ${done} 個`,
    savingFolder: (done, total) => `フォルダーに書き込み中：${total} 個中 ${done} 個`,
    savedZip: (name) => `${name} を保存しました。`,
    savedFolder: (written, skipped) => `フォルダーに ${written} 個のファイルを書き込みました` + (skipped ? `（${skipped} 個は飛ばしました）。` : '。'),
    cancelled: '保存を中止しました。書きかけのファイルは残っていません。',
    nothingSelected: '先に、最初の列のチェックボックスで項目を選んでください。',
    opened: (name, n) => `${name} を開きました：${n} 個の項目。`,
    replaceTitle: '既存のファイルを置き換えますか？',
    replaceText: (name) => `フォルダーには「${name}」という名前のファイルがすでにあります。`,
    replace: '置き換える',
    replaceAll: 'すべて置き換える',
    skip: '飛ばす',
    cancelSave: '保存を中止',
    keptArchive: (name) => `「${name}」は開いているアーカイブなので、置き換えませんでした。`,
    explainNotFound: 'ファイルを読み込めませんでした。移動や削除をされたか、ブラウザーに読み込みを許可されていない可能性があります。',
    explainUnknown: 'アーカイブの形式が判断できないか、目録が壊れています。名前の最後から 3 文字目が W・M・D のどれか（.WLK・.MLK・.DAT など）で、項目数と目録が最後までそろっている必要があります。WLK と DAT の項目数は 999 までです。',
    explainCannotCreate: '出力ファイルを書き込めませんでした。ディスクがいっぱいか、フォルダーに書き込めない可能性があります。',
    explainUnreadable: 'ファイルを開いた後に変更・移動・削除されたため、ブラウザーが読み込めなくなりました。もう一度開いてください。',
    explainOther: '予期しないエラーが起きました。詳細は次のとおりです。',
    languageName: '日本語',
  },
};

// The tool's own failure messages, each with the explanation shown beside it.
const EXPLANATIONS = {
  'ファイルが見つかりません。': 'explainNotFound',
  'ファイル形式が判断できません。': 'explainUnknown',
  'ファイルが作成できません。': 'explainCannotCreate',
};

let lang = pickLanguage();

function pickLanguage() {
  try {
    const kept = localStorage.getItem('wmdsplit-language');
    if (kept === 'ja' || kept === 'en') return kept;
  } catch { /* storage may be off for file:// pages */ }
  const wanted = navigator.languages?.length ? navigator.languages : [navigator.language || ''];
  return wanted[0]?.toLowerCase().startsWith('ja') ? 'ja' : 'en';
}

function t(key, ...args) {
  const word = WORDS[lang][key];
  return typeof word === 'function' ? word(...args) : word;
}

// Most texts hold nothing to escape; testing first spares a replace per cell.
const HTML_SPECIAL = /[&<>"']/;
function escapeHtml(text) {
  const s = String(text);
  return HTML_SPECIAL.test(s) ? s.replace(/[&<>"']/g, (c) => `&#${c.charCodeAt(0)};`) : s;
}

// --- Page state -----------------------------------------------------------

const $ = (id) => document.getElementById(id);
const archivesEl = $('archives');
const player = $('player');
const canPickFolder = typeof window.showDirectoryPicker === 'function';

// One item per archive panel: {id, file, handle, archive, error, selected, job, status}.
const items = [];
let nextId = 1;
let playing = null; // {item, index, url}

function applyWords() {
  document.documentElement.lang = lang;
  for (const el of document.querySelectorAll('[data-text]')) el.textContent = t(el.dataset.text);
  const button = $('language');
  button.textContent = t('switchTo');
  button.lang = lang === 'ja' ? 'en' : 'ja';
  button.setAttribute('aria-label', t('switchLabel'));
  if (playing) $('now-playing').textContent = t('nowPlaying', entryOf(playing.item, playing.index).name);
  for (const item of items) renderPanel(item);
}

function entryOf(item, index) {
  return item.archive.entries[index];
}

// --- Formatting -----------------------------------------------------------

// Whole numbers with their digits grouped by threes, as both languages write
// them; Intl.NumberFormat would cost more than the rest of a row.
function number(n) {
  const digits = String(n);
  return digits.length < 4 ? digits : digits.replace(/\B(?=(\d{3})+$)/g, ',');
}

function isWave(item, entry) {
  return item.archive.kind !== 'mlk' && entry.bitsPerSample !== undefined;
}

function formatText(item, entry) {
  if (!isWave(item, entry)) return t('midi');
  const layout = entry.channels === 1 ? t('mono') : entry.channels === 2 ? t('stereo') : t('channels', entry.channels);
  return `${t('bits', entry.bitsPerSample)} ${layout} ${number(entry.sampleRate)} Hz`;
}

function byteRate(entry) {
  return entry.sampleRate * entry.channels * (entry.bitsPerSample / 8);
}

function durationText(item, entry) {
  if (entry.name === null || !isWave(item, entry) || byteRate(entry) === 0) return t('none');
  const seconds = entry.length / byteRate(entry);
  if (seconds < 60) return `${seconds.toFixed(2)} s`;
  const minutes = Math.floor(seconds / 60);
  return `${minutes}:${(seconds - minutes * 60).toFixed(2).padStart(5, '0')}`;
}

function baseName(name) {
  const dot = name.lastIndexOf('.');
  return dot > 0 ? name.slice(0, dot) : name;
}

// --- Panels ---------------------------------------------------------------

function addPanel(file, handle) {
  const item = { id: nextId++, file, handle, archive: null, error: null, selected: new Set(), job: null, status: null };
  item.el = document.createElement('section');
  item.el.className = 'archive';
  item.el.setAttribute('aria-labelledby', `archive-${item.id}-title`);
  item.el.addEventListener('click', (event) => onPanelClick(item, event));
  item.el.addEventListener('change', (event) => onPanelChange(item, event));
  items.push(item);
  archivesEl.append(item.el);
  renderPanel(item);
  return item;
}

function renderPanel(item) {
  const id = `archive-${item.id}`;
  const name = escapeHtml(item.file.name);
  let html = `<div class="archive-head"><h2 id="${id}-title">${name}</h2>
    <button type="button" class="quiet" data-action="close" aria-label="${escapeHtml(t('closeLabel', item.file.name))}">${escapeHtml(t('close'))}</button></div>`;
  if (item.error) {
    html += messageHtml(item.error);
  } else if (!item.archive) {
    html += `<p class="status">${escapeHtml(t('opening'))}</p>`;
  } else {
    html += factsHtml(item) + actionsHtml(item) + jobHtml(item) + statusHtml(item) + tableHtml(item);
  }
  item.el.innerHTML = html;
  if (item.archive) syncSelection(item);
}

function factsHtml(item) {
  const a = item.archive;
  const fact = (label, value) => `<div><dt>${escapeHtml(t(label))}</dt><dd>${escapeHtml(value)}</dd></div>`;
  return `<dl class="facts">${fact('kind', a.kind.toUpperCase())}${
    a.kind === 'wlk' ? fact('layout', a.layout ? t(a.layout) : t('none')) : ''}${
    fact('entries', number(a.count))}${fact('size', `${number(item.file.size)} B`)}</dl>`;
}

function actionsHtml(item) {
  const busy = item.job ? ' disabled' : '';
  const none = item.job || item.selected.size === 0 ? ' disabled' : '';
  const button = (action, word, off) => `<button type="button" data-action="${action}"${off}>${escapeHtml(t(word))}</button>`;
  let html = `<div class="actions">${button('zip-all', 'saveAllZip', busy)}${button('zip-selected', 'saveSelectedZip', none)}`;
  if (canPickFolder) html += button('folder-all', 'saveAllFolder', busy) + button('folder-selected', 'saveSelectedFolder', none);
  return `${html}</div>`;
}

function jobHtml(item) {
  if (!item.job) return '';
  const { done, total, fraction } = item.job;
  return `<div class="progress"><progress max="1" value="${fraction}" aria-label="${escapeHtml(t('progressLabel'))}"></progress>
    <span class="progress-text">${escapeHtml(t(item.job.words, done, total))}</span>
    <button type="button" class="quiet" data-action="cancel">${escapeHtml(t('cancel'))}</button></div>`;
}

// The status line stays in place, so that a screen reader announces what appears in it.
function statusHtml(item) {
  return `<div class="status" role="status">${statusText(item)}</div>`;
}

function statusText(item) {
  if (!item.status) return '';
  if (item.status.error) return messageHtml(item.status.error);
  const notes = (item.status.notes ?? []).map((note) => ` ${escapeHtml(note)}`).join('');
  return `${escapeHtml(t(...item.status.words))}${notes}`;
}

function messageHtml(error) {
  const text = String(error?.message ?? error);
  const known = EXPLANATIONS[text] ?? (error?.name === 'NotReadableError' ? 'explainUnreadable' : undefined);
  // The tool's own messages are Japanese; the browser's are in its own language.
  const language = EXPLANATIONS[text] ? ' lang="ja"' : '';
  return `<div class="message" role="alert"><span class="tool-text"${language}>${escapeHtml(text)}</span>
    <p>${escapeHtml(t(known ?? 'explainOther'))}</p></div>`;
}

// Rows go in groups of their own, each drawn only while in sight
// (content-visibility in page.css): style and layout then skip whole groups
// out of sight instead of weighing every row. Even, so that the stripes of
// alternate rows run on from group to group.
const ROWS_PER_GROUP = 32;

function tableHtml(item) {
  const a = item.archive;
  const words = rowWords();
  let rows = '';
  for (let k = 0; k < a.entries.length; k++) {
    if (k % ROWS_PER_GROUP === 0) {
      const n = Math.min(ROWS_PER_GROUP, a.entries.length - k);
      rows += `${k ? '</tbody>' : ''}<tbody role="rowgroup" style="--rows: ${n}">`;
    }
    rows += rowHtml(item, a.entries[k], words);
  }
  if (!rows) rows = '<tbody role="rowgroup">';
  const col = (word, kind = '') => `<th scope="col" role="columnheader"${kind}>${escapeHtml(t(word))}</th>`;
  const num = ' class="num"';
  return `<div class="table-wrap" tabindex="-1"><table role="table" aria-labelledby="archive-${item.id}-caption">
    <caption id="archive-${item.id}-caption">${escapeHtml(t('tableCaption', item.file.name, number(a.count)))}</caption>
    <thead role="rowgroup"><tr role="row">
      <th scope="col" role="columnheader"><input type="checkbox" data-select="all" aria-label="${escapeHtml(t('selectAll'))}"></th>
      ${col('colNumber', num)}${col('colName')}${col('colFormat')}${col('colLength', num)}${col('colDuration', num)}${col('colStart', num)}${col('colActions')}
    </tr></thead>${rows}</tbody></table></div>`;
}

// What every row of a table shares, escaped once for the whole table.
function rowWords() {
  const words = WORDS[lang];
  return {
    noFile: escapeHtml(words.noFile), play: escapeHtml(words.play), save: escapeHtml(words.save),
    select: words.select, playLabel: words.playLabel, saveLabel: words.saveLabel, formats: new Map(),
  };
}

// Every attribute of 999 rows costs the parser: cells are aligned by their
// column in page.css, buttons find their entry through the row, and buttons
// outside any form need no type to do nothing by themselves.
function rowHtml(item, entry, words) {
  const i = entry.index;
  const playingHere = playing && playing.item === item && playing.index === i;
  let html = `<tr role="row" data-index="${i}"${playingHere ? ' class="playing"' : ''}>`;
  if (entry.name === null) {
    html += `<td role="cell"></td><td role="cell">${i}</td><td role="cell" class="nofile">${words.noFile}</td>`;
  } else {
    html += `<td role="cell"><input type="checkbox" data-select="${i}" aria-label="${escapeHtml(words.select(entry.name))}"${
      item.selected.has(i) ? ' checked' : ''}></td><td role="cell">${i}</td><th scope="row" role="rowheader">${escapeHtml(entry.name)}</th>`;
  }
  const wave = isWave(item, entry);
  const key = wave ? `${entry.bitsPerSample}/${entry.channels}/${entry.sampleRate}` : '';
  let format = words.formats.get(key);
  if (format === undefined) {
    format = escapeHtml(formatText(item, entry));
    words.formats.set(key, format);
  }
  html += `<td role="cell">${format}</td><td role="cell">${number(entry.length)}</td><td role="cell">${
    escapeHtml(durationText(item, entry))}</td><td role="cell">${number(entry.start)}</td><td role="cell">`;
  if (entry.name !== null) {
    if (wave) {
      html += `<button data-action="play" aria-label="${escapeHtml(words.playLabel(entry.name))}">${words.play}</button>`;
    }
    html += `<button class="quiet" data-action="save" aria-label="${escapeHtml(words.saveLabel(entry.name))}">${words.save}</button>`;
  }
  return `${html}</td></tr>`;
}

// Keeps the header box and the selection buttons in step with the row boxes.
function syncSelection(item) {
  const all = item.el.querySelector('[data-select="all"]');
  const selectable = item.archive.entries.filter((e) => e.name !== null).length;
  if (all) {
    all.checked = selectable > 0 && item.selected.size === selectable;
    all.indeterminate = item.selected.size > 0 && item.selected.size < selectable;
    all.disabled = selectable === 0;
  }
  for (const button of item.el.querySelectorAll('.actions [data-action$="-selected"]')) {
    button.disabled = Boolean(item.job) || item.selected.size === 0;
  }
}

function setStatus(item, status) {
  item.status = status;
  const line = item.el.querySelector('.status');
  if (!line || !item.archive) return renderPanel(item);
  line.innerHTML = statusText(item);
}

// --- Events ---------------------------------------------------------------

function onPanelChange(item, event) {
  const box = event.target.closest('[data-select]');
  if (!box) return;
  if (box.dataset.select === 'all') {
    item.selected.clear();
    if (box.checked) for (const e of item.archive.entries) if (e.name !== null) item.selected.add(e.index);
    for (const row of item.el.querySelectorAll('tbody [data-select]')) row.checked = box.checked;
  } else {
    const index = Number(box.dataset.select);
    if (box.checked) item.selected.add(index); else item.selected.delete(index);
  }
  syncSelection(item);
}

function onPanelClick(item, event) {
  const button = event.target.closest('[data-action]');
  if (!button || button.disabled) return;
  const index = Number(button.closest('tr')?.dataset.index);
  const selected = () => [...item.selected].sort((x, y) => x - y);
  switch (button.dataset.action) {
    case 'close': return closePanel(item);
    case 'cancel': return item.job?.controller.abort();
    case 'play': return play(item, index);
    case 'save': return saveOne(item, index);
    case 'zip-all': return saveZip(item, null);
    case 'zip-selected': return saveZip(item, selected());
    case 'folder-all': return saveToFolder(item, null);
    case 'folder-selected': return saveToFolder(item, selected());
  }
}

function closePanel(item) {
  item.job?.controller.abort();
  if (playing?.item === item) stopPlaying();
  item.archive?.close?.();
  items.splice(items.indexOf(item), 1);
  item.el.remove();
  $('file-input').focus();
}

function openFiles(files, handles = []) {
  files.forEach((file, i) => {
    const item = addPanel(file, handles[i] ?? null);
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
  lang = lang === 'ja' ? 'en' : 'ja';
  try { localStorage.setItem('wmdsplit-language', lang); } catch { /* not kept, then */ }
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

// --- Playing --------------------------------------------------------------

async function play(item, index) {
  const token = {};
  play.token = token;
  let blob;
  try {
    blob = await item.archive.extract(index);
  } catch (error) {
    return setStatus(item, { error });
  }
  if (play.token !== token) return;
  stopPlaying();
  playing = { item, index, url: URL.createObjectURL(blob) };
  item.el.querySelector(`tr[data-index="${index}"]`)?.classList.add('playing');
  $('now-playing').textContent = t('nowPlaying', entryOf(item, index).name);
  $('player-bar').hidden = false;
  player.src = playing.url;
  player.play().catch(() => { /* the controls still let the user start it */ });
}

function stopPlaying() {
  if (!playing) return;
  player.pause();
  player.removeAttribute('src');
  player.load();
  URL.revokeObjectURL(playing.url);
  playing.item.el.querySelector('tr.playing')?.classList.remove('playing');
  playing = null;
  $('player-bar').hidden = true;
}

$('player-close').addEventListener('click', stopPlaying);

// --- Saving ---------------------------------------------------------------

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

async function saveOne(item, index) {
  try {
    const name = entryOf(item, index).name;
    download(await item.archive.extract(index), name);
    setStatus(item, { words: ['savedZip', name] });
  } catch (error) {
    setStatus(item, { error });
  }
}

function listOf(item, indexes) {
  return (indexes ?? item.archive.entries.map((e) => e.index)).filter((i) => entryOf(item, i).name !== null);
}

// Runs one long save with its progress bar and cancel button.
async function runJob(item, words, total, work) {
  if (item.job) return;
  item.job = { controller: new AbortController(), words, done: 0, total, fraction: 0, panel: item.el };
  item.status = null;
  renderPanel(item);
  item.el.querySelector('[data-action="cancel"]')?.focus();
  let status;
  try {
    status = await work(item.job);
  } catch (error) {
    status = error?.name === 'AbortError' ? { words: ['cancelled'] } : { error };
  }
  item.job = null;
  if (!item.el.isConnected) return;
  item.status = status;
  renderPanel(item);
}

// The bar moves with the bytes where the engine counts them, else with the files.
function progress(job, done, total = job.total, fraction = total ? done / total : 0) {
  job.done = done;
  job.total = total;
  job.fraction = fraction;
  const box = job.panel.querySelector('.progress');
  if (!box) return;
  box.querySelector('progress').value = fraction;
  box.querySelector('.progress-text').textContent = t(job.words, done, total);
}

function saveZip(item, indexes) {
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

async function saveToFolder(item, indexes) {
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
    for (const [n, index] of list.entries()) {
      signal.throwIfAborted();
      const name = entryOf(item, index).name;
      const existing = await existingFile(folder, name);
      if (existing) {
        if (await isOpenArchive(existing)) {
          skipped++;
          kept.push(t('keptArchive', name));
          progress(job, n + 1);
          continue;
        }
        if (!replaceAll) {
          const answer = await askReplace(name);
          if (answer === 'cancel') throw new DOMException('cancelled', 'AbortError');
          if (answer === 'skip') { skipped++; progress(job, n + 1); continue; }
          if (answer === 'replace-all') replaceAll = true;
        }
      }
      await writeFile(folder, name, existing, await item.archive.extract(index), signal);
      written++;
      progress(job, n + 1);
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
  for (const item of items) {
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

// The writable stream keeps its bytes aside until it closes, so a cancelled or
// failed write leaves an existing file as it was; a file made for it is removed.
async function writeFile(folder, name, existing, blob, signal) {
  const handle = existing ?? await folder.getFileHandle(name, { create: true });
  let writable = null;
  try {
    writable = await handle.createWritable();
    await blob.stream().pipeTo(writable, { signal });
  } catch (error) {
    await writable?.abort().catch(() => {});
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

applyWords();
