// Small helpers every part of the page uses to reach and fill the document.

export const $ = (id) => document.getElementById(id);

// Most texts hold nothing to escape; testing first spares a replace per cell.
const HTML_SPECIAL = /[&<>"']/;
export function escapeHtml(text) {
  const s = String(text);
  return HTML_SPECIAL.test(s) ? s.replace(/[&<>"']/g, (c) => `&#${c.charCodeAt(0)};`) : s;
}
