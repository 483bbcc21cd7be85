// Drawing only the rows of an archive's table that are in view: the body
// keeps the height of every row, each drawn row is placed at its own height,
// and the cursor's row, the table's Tab stop, is always drawn.
import { actionsHtml, countText, rowHtml, rowWords, sortState } from './table-markup.js';
import { syncSelection } from './table-selection.js';
import { updateView } from './table-view.js';
import { formatText, durationText } from './format.js';

// Rows drawn beyond the edges of the view, so that a scroll shows no gap.
const OVERSCAN = 12;
// The height of a row before one is measured (2.625rem).
const FIRST_ROW_PX = 42;

export const rowHeight = (item) => item.rowPx ?? FIRST_ROW_PX;

// What a row's height follows: the width of the table and the size of its text.
const rowStyle = (wrap) => `${wrap.clientWidth}/${getComputedStyle(wrap).fontSize}`;

// Where the body starts inside the scrolled box, in the box's own pixels.
function bodyTop(wrap, body) {
  return body.getBoundingClientRect().top - wrap.getBoundingClientRect().top + wrap.scrollTop;
}

export function parts(item) {
  const wrap = item.el.querySelector('.table-wrap');
  return wrap && { wrap, table: wrap.querySelector('table'), body: wrap.querySelector('tbody') };
}

// Draws the rows in view (and the cursor's row). Unmeasured (a panel drawn
// again off screen), the rows drawn before are drawn again at the height
// measured before: each measure of a page of many panels costs a layout.
export function drawRows(item, { measure = true } = {}) {
  const p = parts(item);
  if (!p) return;
  const { wrap, body } = p;
  const total = item.view.length;
  const again = !measure && item.drawn;
  // Measured again from the first height when the table's width or text changed.
  if (!again) {
    const style = rowStyle(wrap);
    if (item.rowFrom !== style) {
      item.rowFrom = style;
      item.rowPx = undefined;
    }
  }
  const rowPx = rowHeight(item);
  body.style.height = `${total * rowPx}px`;
  let first;
  let last;
  if (again) {
    [first, last] = [Math.min(item.drawn[0], total), Math.min(item.drawn[1], total)];
  } else {
    const top = wrap.scrollTop - bodyTop(wrap, body);
    first = Math.max(0, Math.floor(top / rowPx) - OVERSCAN);
    last = Math.min(total, Math.ceil((top + wrap.clientHeight) / rowPx) + OVERSCAN);
  }
  const entries = item.archive.entries;
  const words = rowWords();
  let html = '';
  for (let k = first; k < last; k++) html += rowHtml(item, entries[item.view[k]], k, words, rowPx);
  const at = item.positions.get(item.cursor);
  if (at !== undefined && (at < first || at >= last)) html += rowHtml(item, entries[item.cursor], at, words, rowPx);
  const hadFocus = body.contains(document.activeElement);
  body.innerHTML = html;
  item.drawn = [first, last];
  if (hadFocus) focusCursor(item, false);
  if (again) return;
  // Rows are as tall as the style makes them (taller on a phone, where a
  // row's facts may wrap): every row as tall as the tallest drawn.
  const measured = tallestRow(body);
  if (measured > rowPx + 0.5) {
    item.rowPx = measured;
    drawRows(item);
  }
}

function tallestRow(body) {
  let tallest = 0;
  for (const row of body.children) tallest = Math.max(tallest, row.getBoundingClientRect().height);
  return tallest;
}

// Called after the panel's markup is in place; scrollTop keeps the scroll
// of the table drawn before; measure false draws its rows unmeasured.
export function mountTable(item, scrollTop = 0, { measure = true } = {}) {
  const p = parts(item);
  if (!p) return;
  if (scrollTop > 0) {
    p.body.style.height = `${item.view.length * rowHeight(item)}px`;
    p.wrap.scrollTop = scrollTop;
  }
  item.tableScroll = scrollTop;
  let queued = false;
  p.wrap.addEventListener('scroll', () => {
    if (queued) return;
    queued = true;
    requestAnimationFrame(() => {
      queued = false;
      item.tableScroll = p.wrap.scrollTop;
      drawRows(item);
    });
  }, { passive: true });
  drawRows(item, { measure });
  syncSelection(item);
}

// After a change of filter or sort: the rows, the count, the header.
export function redrawView(item) {
  updateView(item);
  const p = parts(item);
  if (!p) return;
  p.table.setAttribute('aria-rowcount', String(item.view.length + 1));
  for (const button of p.table.querySelectorAll('thead [data-sort]')) {
    const { sort, arrow } = sortState(item, button.dataset.sort);
    button.parentElement.setAttribute('aria-sort', sort);
    button.querySelector('.arrow').textContent = arrow;
  }
  item.el.querySelector('.count').textContent = countText(item);
  item.el.querySelector('.no-match').hidden = item.view.length > 0;
  drawRows(item);
  syncSelection(item);
}

// MIDI facts that came after the table: the drawn rows' format and duration
// change in place, so that focus and scroll stay; a view that sorts or
// filters by them is made again.
export function showFacts(item) {
  item.factsPending = false;
  item.el.querySelector('.table-wrap table')?.removeAttribute('aria-busy');
  const { key } = item.sort ?? { key: 'index' };
  if (key === 'format' || key === 'duration' || (item.filter ?? '').trim()) return redrawView(item);
  const p = parts(item);
  if (!p) return;
  const words = rowWords();
  for (const row of p.body.rows) {
    const entry = item.archive.entries[Number(row.dataset.index)];
    if (entry.name === null) continue;
    row.cells[3].textContent = formatText(entry);
    row.cells[5].textContent = durationText(entry);
    // A damaged entry's Play and WAVE give way to why.
    if (entry.midi?.error) row.cells[7].innerHTML = actionsHtml(item, entry, words);
  }
  // A fact or a note that came may wrap: the rows are measured again.
  if (tallestRow(p.body) > rowHeight(item) + 0.5) drawRows(item);
}

// Scrolls the cursor's row into the view, draws it, and focuses it.
export function focusCursor(item, scroll = true) {
  const p = parts(item);
  if (!p || item.cursor === null) return;
  const at = item.positions.get(item.cursor);
  const rowPx = rowHeight(item);
  if (scroll) {
    const top = bodyTop(p.wrap, p.body) + at * rowPx;
    const head = p.table.querySelector('thead').offsetHeight;
    if (top - head < p.wrap.scrollTop) p.wrap.scrollTop = top - head;
    else if (top + rowPx > p.wrap.scrollTop + p.wrap.clientHeight) p.wrap.scrollTop = top + rowPx - p.wrap.clientHeight;
  }
  let row = p.body.querySelector(`tr[data-index="${item.cursor}"]`);
  if (!row || scroll) {
    for (const r of p.body.querySelectorAll('tr[tabindex="0"]')) r.tabIndex = -1;
    if (!row) { drawRows(item); row = p.body.querySelector(`tr[data-index="${item.cursor}"]`); }
  }
  for (const r of p.body.querySelectorAll('tr[tabindex="0"]')) if (r !== row) r.tabIndex = -1;
  if (row) {
    row.tabIndex = 0;
    row.focus({ preventScroll: true });
    if (scroll) row.scrollIntoView({ block: 'nearest' });
  }
}
