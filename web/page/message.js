// A failure as the page shows it: the tool's own message where it printed
// one, and a sentence in the page's language that says what happened and
// what to do. Each failure has a code: the engine's for the tool's
// failures, the page's own for what only a browser meets.
import { escapeHtml } from './dom.js';
import { t } from './words.js';

// The tool's own failure messages, for an engine that gives no code.
const TOOL_MESSAGES = {
  'ファイルが見つかりません。': 'not-found',
  'ファイル形式が判断できません。': 'unknown-kind',
  'ファイルが作成できません。': 'cannot-create',
};

// What the browser's errors mean for a user of this page.
const BROWSER_ERRORS = {
  NotFoundError: 'file-gone',
  NotReadableError: 'file-changed',
  QuotaExceededError: 'disk-full',
  NotAllowedError: 'not-allowed',
  SecurityError: 'not-allowed',
};

// The page's own failures carry their code on the error they throw.
export class PageFailure extends Error {
  constructor(code) {
    super(code);
    this.code = code;
  }
}

// {code, tool}: the failure's code, and the tool's message if it printed one.
export function failureOf(error) {
  const text = String(error?.message ?? error);
  if (typeof error?.code === 'string' && t(explanationKey(error.code))) {
    return { code: error.code, tool: error instanceof PageFailure ? null : text, kindMessage: error.kindMessage ?? null };
  }
  if (TOOL_MESSAGES[text]) return { code: TOOL_MESSAGES[text], tool: text };
  if (BROWSER_ERRORS[error?.name]) return { code: BROWSER_ERRORS[error.name], tool: null };
  if (/memory/i.test(text)) return { code: 'out-of-memory', tool: null };
  if (/larger than 4 GiB/.test(text)) return { code: 'zip-too-large', tool: null };
  return { code: 'unexpected', tool: null };
}

function explanationKey(code) {
  return `fail:${code}`;
}

// explain(code, error) may give a closer sentence for the tool's failures
// (what was recognised of the archive).
export function messageHtml(error, explain = null) {
  const { code, tool, kindMessage } = failureOf(error);
  const sentence = explain?.(code) ?? t(explanationKey(code));
  let html = `<div class="message" role="alert" data-code="${code}">`;
  // The tool's own messages are Japanese, shown as it prints them.
  if (kindMessage) html += `<span class="kind-text" lang="ja">${escapeHtml(kindMessage)}</span>`;
  if (tool) html += `<span class="tool-text" lang="ja">${escapeHtml(tool)}</span>`;
  html += `<p>${escapeHtml(sentence)}</p>`;
  if (code === 'unexpected') {
    html += `<details><summary>${escapeHtml(t('failureDetails'))}</summary><code lang="en">${escapeHtml(error?.message ?? error)}</code></details>`;
  }
  return `${html}</div>`;
}
