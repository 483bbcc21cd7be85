// An archive's table of entries: one row per directory record, and the
// boxes that select rows for a save.
import { escapeHtml } from './dom.js';
import { durationText, formatText, isMidi, number } from './format.js';
import { isPlaying } from './player.js';
import { t, words as currentWords } from './words.js';

// Rows go in groups of their own, each drawn only while in sight
// (content-visibility in page.css): style and layout then skip whole groups
// out of sight instead of weighing every row. Even, so that the stripes of
// alternate rows run on from group to group.
const ROWS_PER_GROUP = 32;

export function tableHtml(item) {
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
  const words = currentWords();
  return {
    noFile: escapeHtml(words.noFile), play: escapeHtml(words.play), save: escapeHtml(words.save),
    saveWave: escapeHtml(words.saveWave), saveWaveLabel: words.saveWaveLabel,
    select: words.select, playLabel: words.playLabel, saveLabel: words.saveLabel, formats: new Map(),
  };
}

// Every attribute of 999 rows costs the parser: cells are aligned by their
// column in page.css, buttons find their entry through the row, and buttons
// outside any form need no type to do nothing by themselves.
function rowHtml(item, entry, words) {
  const i = entry.index;
  let html = `<tr role="row" data-index="${i}"${isPlaying(item, i) ? ' class="playing"' : ''}>`;
  if (entry.name === null) {
    html += `<td role="cell"></td><td role="cell">${i}</td><td role="cell" class="nofile">${words.noFile}</td>`;
  } else {
    html += `<td role="cell"><input type="checkbox" data-select="${i}" aria-label="${escapeHtml(words.select(entry.name))}"${
      item.selected.has(i) ? ' checked' : ''}></td><td role="cell">${i}</td><th scope="row" role="rowheader">${escapeHtml(entry.name)}</th>`;
  }
  const { wave } = entry;
  const music = item.archive.kind === 'mlk';
  const key = wave ? `${wave.bitsPerSample}/${wave.channels}/${wave.sampleRate}` : isMidi(entry) ? `midi/${entry.midi.tracks}` : '';
  let format = words.formats.get(key);
  if (format === undefined) {
    format = escapeHtml(formatText(entry));
    words.formats.set(key, format);
  }
  html += `<td role="cell">${format}</td><td role="cell">${number(entry.length)}</td><td role="cell">${
    escapeHtml(durationText(entry))}</td><td role="cell">${number(entry.start)}</td><td role="cell">`;
  if (entry.name !== null) {
    // Every MIDI entry gets Play and WAVE; one that can't be played says why.
    if (wave || music) {
      html += `<button data-action="play" aria-label="${escapeHtml(words.playLabel(entry.name))}">${words.play}</button>`;
    }
    html += `<button class="quiet" data-action="save" aria-label="${escapeHtml(words.saveLabel(entry.name))}">${words.save}</button>`;
    if (music) {
      html += `<button class="quiet" data-action="save-wave" aria-label="${escapeHtml(words.saveWaveLabel(entry.name))}">${words.saveWave}</button>`;
    }
  }
  return `${html}</td></tr>`;
}

// Keeps the header box and the selection buttons in step with the row boxes.
export function syncSelection(item) {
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

// A row's box or the header's box changed: the selection follows it.
export function changeSelection(item, event) {
  const option = event.target.closest('[data-option="wave-loops"]');
  if (option) {
    item.waveLoops = Math.max(0, Math.min(9, Math.floor(Number(option.value) || 0)));
    option.value = String(item.waveLoops);
    return;
  }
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
