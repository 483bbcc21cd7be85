// A failure as the page shows it: the tool's own message where it printed
// one, and a sentence in the page's language that says what happened and
// what to do. Each failure has a code: the engine's for the tool's
// failures, the page's own for what only a browser meets.
import { escapeHtml } from './dom.js';
import { t } from './words.js';

// What the page says of a MIDI entry or a sound bank it can't use.
const MIDI_WORDS = {
  'not-midi': 'midiNotMidi', 'cut-short': 'midiCutShort', empty: 'midiEmpty', damaged: 'midiDamaged', silent: 'midiSilent', 'too-large': 'midiTooLarge',
};

function pageMessage(text, explanation) {
  return `<div class="message" role="alert"><span class="tool-text">${escapeHtml(text)}</span>
    <p>${escapeHtml(explanation)}</p></div>`;
}

// What the browser's errors mean for a user of this page.
const BROWSER_ERRORS = {
  NotFoundError: 'file-gone',
  NotReadableError: 'file-changed',
  QuotaExceededError: 'disk-full',
  NotAllowedError: 'not-allowed',
  SecurityError: 'not-allowed',
  // The module's: the audio output never started.
  SoundBlockedError: 'sound-blocked',
};

// The page's own failures carry their code on the error they throw.
export class PageFailure extends Error {
  constructor(code, message = code) {
    super(message);
    this.code = code;
  }
}

// {code, tool, kindMessage}: the failure's code (the engine's for the
// tool's failures), the tool's message if it printed one, and what it
// printed before it.
export function failureOf(error) {
  const text = String(error?.message ?? error);
  // A WAVE file too large is the page's own sentence, not the tool's.
  if (error?.code === 'wave-too-large') return { code: 'wave-too-large', tool: null };
  if (typeof error?.code === 'string' && t(explanationKey(error.code))) {
    return { code: error.code, tool: error instanceof PageFailure ? null : text, kindMessage: error.kindMessage ?? null };
  }
  if (BROWSER_ERRORS[error?.name]) return { code: BROWSER_ERRORS[error.name], tool: null };
  if (/memory/i.test(text)) return { code: 'out-of-memory', tool: null };
  if (/larger than 4 GiB/.test(text)) return { code: 'zip-too-large', tool: null };
  return { code: 'unexpected', tool: null };
}

function explanationKey(code) {
  return `fail:${code}`;
}

// explain(code, error) may give a closer sentence for the tool's failures
// (what was recognised of the archive); retry, an entry's index, adds a
// button that plays it again where trying again can help.
export function messageHtml(error, explain = null, retry = null) {
  if (error?.name === 'MidiError') return pageMessage(t(MIDI_WORDS[error.code] ?? 'midiDamaged'), t('midiExplain'));
  if (error?.name === 'BankError') return pageMessage(error.pageText ?? t('bankFailed'), t('bankExplain'));
  const { code, tool, kindMessage } = failureOf(error);
  const sentence = explain?.(code) ?? t(explanationKey(code));
  let html = `<div class="message" role="alert" data-code="${code}">`;
  // The tool's own messages are Japanese, shown as it prints them.
  if (kindMessage) html += `<span class="kind-text" lang="ja">${escapeHtml(kindMessage)}</span>`;
  if (tool) html += `<span class="tool-text" lang="ja">${escapeHtml(tool)}</span>`;
  html += `<p>${escapeHtml(sentence)}</p>`;
  if (code === 'sound-blocked' && retry !== null) {
    html += `<button type="button" data-action="retry-play" data-index="${retry}">${escapeHtml(t('tryAgain'))}</button>`;
  }
  if (code === 'unexpected') {
    html += `<details><summary>${escapeHtml(t('failureDetails'))}</summary><code lang="en">${escapeHtml(error?.message ?? error)}</code></details>`;
  }
  return `${html}</div>`;
}
