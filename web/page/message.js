// A failure as the page shows it: the message itself, and a plain
// explanation beside it in the page's language.
import { escapeHtml } from './dom.js';
import { t } from './words.js';

// The explanation of each of the tool's failures, by the failure's code.
const EXPLANATIONS = {
  'not-found': 'explainNotFound',
  'unknown-kind': 'explainUnknown',
  'cannot-create': 'explainCannotCreate',
};

// What the page says of a MIDI entry or a sound bank it can't use.
const MIDI_WORDS = { 'not-midi': 'midiNotMidi', 'cut-short': 'midiCutShort', empty: 'midiEmpty', damaged: 'midiDamaged', silent: 'midiSilent' };

function pageMessage(text, explanation) {
  return `<div class="message" role="alert"><span class="tool-text">${escapeHtml(text)}</span>
    <p>${escapeHtml(explanation)}</p></div>`;
}

// The tool's failures carry a code of words; the browser's errors carry
// none, or a number.
export function messageHtml(error) {
  if (error?.name === 'MidiError') return pageMessage(t(MIDI_WORDS[error.code] ?? 'midiDamaged'), t('midiExplain'));
  if (error?.name === 'BankError') return pageMessage(error.pageText ?? t('bankFailed'), t('bankExplain'));
  const text = String(error?.message ?? error);
  const tools = typeof error?.code === 'string';
  const known = tools ? EXPLANATIONS[error.code] : error?.name === 'NotReadableError' ? 'explainUnreadable' : undefined;
  // The tool's own messages are Japanese; the browser's are in its own language.
  const language = tools ? ' lang="ja"' : '';
  return `<div class="message" role="alert"><span class="tool-text"${language}>${escapeHtml(text)}</span>
    <p>${escapeHtml(t(known ?? 'explainOther'))}</p></div>`;
}
