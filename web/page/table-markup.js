// The markup of an archive's table: its tools (filter and count), its
// header of sort buttons, and one row per entry. Its controls stay out of
// the Tab order: the keyboard reaches them through the row.
import { escapeHtml } from './dom.js';
import { canPlay, durationText, formatText, isMidi, MIDI_PROBLEM_WORDS, midiProblem, number, pastEnd, silenceKey } from './format.js';
import { isPlaying } from './player.js';
import { replaceHtml } from './replace-markup.js';
import { sortOf, updateView } from './table-view.js';
import { t, words as currentWords } from './words.js';

// [key, word, numeric]: the columns after the box, in order.
const COLUMNS = [
  ['index', 'colNumber', true], ['name', 'colName', false], ['format', 'colFormat', false],
  ['length', 'colLength', true], ['duration', 'colDuration', true], ['start', 'colStart', true],
];

// 'ascending', 'descending' or 'none' for a column, and the arrow that shows it.
export function sortState(item, column) {
  const { key, dir } = sortOf(item);
  const sort = column === key ? (dir > 0 ? 'ascending' : 'descending') : 'none';
  return { sort, arrow: sort === 'ascending' ? '▲' : sort === 'descending' ? '▼' : '' };
}

export function tableHtml(item) {
  updateView(item);
  const a = item.archive;
  const id = `archive-${item.id}`;
  const header = COLUMNS.map(([column, word, numeric]) => {
    const { sort, arrow } = sortState(item, column);
    return `<th role="columnheader" aria-sort="${sort}"${numeric ? ' class="num"' : ''}><button type="button" class="sort" data-sort="${column}">${
      escapeHtml(t(word))}<span class="visually-hidden">${escapeHtml(t('sortHint'))}</span><span class="arrow" aria-hidden="true">${arrow}</span></button></th>`;
  }).join('');
  return `<div class="table-tools"><label class="filter"><span>${escapeHtml(t('filterLabel'))}</span>
      <input type="search" data-filter value="${escapeHtml(item.filter ?? '')}" aria-describedby="${id}-count"></label>
      <span id="${id}-count" class="count" aria-live="polite">${escapeHtml(countText(item))}</span>
      <span class="no-match"${item.view.length ? ' hidden' : ''}>${escapeHtml(t('noMatch'))}</span></div>
    <p id="${id}-help" class="small table-help">${escapeHtml(t('tableHelp'))}</p>
    <div class="table-wrap" tabindex="-1"><table role="grid"${a.holdsMidi ? ' class="midi"' : ''} style="--action-buttons:${actionButtons(item)}" aria-labelledby="${id}-caption" aria-describedby="${id}-help" aria-multiselectable="true" aria-rowcount="${item.view.length + 1}"${
      item.factsPending ? ' aria-busy="true"' : ''}>
    <caption id="${id}-caption">${escapeHtml(t('tableCaption', item.file.name, number(a.count)))}</caption>
    <thead role="rowgroup"><tr role="row" aria-rowindex="1">
      <th role="columnheader"><input type="checkbox" data-select="all" aria-label="${escapeHtml(t('selectAll'))}"></th>${header}
      <th role="columnheader">${escapeHtml(t('colActions'))}</th>
    </tr></thead><tbody role="rowgroup"></tbody></table></div>`;
}

// The most buttons a row of the table holds, for the width of its actions:
// Play, Save and Replace…, WAVE on an MLK archive, Put back on a replaced row.
function actionButtons(item) {
  return 3 + (item.archive.holdsMidi ? 1 : 0) + (item.replaced?.size ? 1 : 0);
}

export function countText(item) {
  return t('filterCount', number(item.view.length), number(item.archive.count));
}

// What every row of a table shares, escaped once for the whole table.
export function rowWords() {
  const words = currentWords();
  return {
    noFile: escapeHtml(words.noFile), play: escapeHtml(words.play), save: escapeHtml(words.save),
    select: words.select, playLabel: words.playLabel, saveLabel: words.saveLabel, formats: new Map(),
    noSoundEmpty: escapeHtml(words.noSoundEmpty), noSoundRate: escapeHtml(words.noSoundRate),
    pastEnd: words.pastEnd, pastEndShort: escapeHtml(words.pastEndShort),
    saveWave: escapeHtml(words.saveWave), saveWaveLabel: words.saveWaveLabel,
    ...Object.fromEntries(Object.values(MIDI_PROBLEM_WORDS).map((key) => [key, escapeHtml(words[key])])),
  };
}

// One row at position k of the view, rowPx pixels tall.
export function rowHtml(item, entry, k, words, rowPx) {
  const i = entry.index;
  const classes = [k % 2 ? 'alt' : '', isPlaying(item, i) ? 'playing' : '', item.replaced?.has(i) ? 'replaced' : ''].filter(Boolean).join(' ');
  const selected = entry.name === null ? '' : ` aria-selected="${item.selected.has(i)}"`;
  let html = `<tr role="row" data-index="${i}" aria-rowindex="${k + 2}"${selected} tabindex="${i === item.cursor ? 0 : -1}"${
    classes ? ` class="${classes}"` : ''} style="top:${k * rowPx}px;min-height:${rowPx}px">`;
  if (entry.name === null) {
    html += `<td role="gridcell"></td><td role="gridcell">${i}</td><td role="gridcell" class="nofile">${words.noFile}</td>`;
  } else {
    html += `<td role="gridcell"><input type="checkbox" tabindex="-1" data-select="${i}" aria-label="${escapeHtml(words.select(entry.name))}"${
      item.selected.has(i) ? ' checked' : ''}></td><td role="gridcell">${i}</td><th role="rowheader">${escapeHtml(entry.name)}</th>`;
  }
  const { wave } = entry;
  const key = wave ? `${wave.bitsPerSample}/${wave.channels}/${wave.sampleRate}` : isMidi(entry) ? `midi/${entry.midi.tracks}` : '';
  let format = words.formats.get(key);
  if (format === undefined) {
    format = escapeHtml(formatText(entry));
    words.formats.set(key, format);
  }
  html += `<td role="gridcell">${format}</td><td role="gridcell">${number(entry.length)}</td><td role="gridcell">${
    escapeHtml(durationText(entry))}</td><td role="gridcell">${number(entry.start)}</td><td role="gridcell">`;
  return `${html}${actionsHtml(item, entry, words)}</td></tr>`;
}

// The row's buttons, and why it offers no Play where it doesn't: also
// drawn again when the MIDI facts come.
export function actionsHtml(item, entry, words) {
  let html = '';
  if (entry.name !== null) {
    if (canPlay(item, entry)) {
      html += `<button tabindex="-1" data-action="play" aria-label="${escapeHtml(words.playLabel(entry.name))}">${words.play}</button>`;
    }
    html += `<button tabindex="-1" class="quiet" data-action="save" aria-label="${escapeHtml(words.saveLabel(entry.name))}">${words.save}</button>`;
    const problem = midiProblem(item, entry);
    if (item.archive.holdsMidi && !problem) {
      html += `<button tabindex="-1" class="quiet" data-action="save-wave" aria-label="${escapeHtml(words.saveWaveLabel(entry.name))}">${words.saveWave}</button>`;
    }
    html += replaceHtml(item, entry);
    const silence = problem ? MIDI_PROBLEM_WORDS[problem] ?? 'rowDamaged' : silenceKey(entry);
    if (silence) html += `<span class="why">${words[silence]}</span>`;
  }
  const beyond = pastEnd(entry, item.file.size);
  if (beyond > 0) html += `<span class="past-end" title="${escapeHtml(words.pastEnd(beyond))}">${words.pastEndShort}</span>`;
  return html;
}
