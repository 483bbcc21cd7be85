// A failure as the page shows it: the message itself, and a plain
// explanation beside it in the page's language.
import { escapeHtml } from './dom.js';
import { t } from './words.js';

// The tool's own failure messages, each with the explanation shown beside it.
const EXPLANATIONS = {
  'ファイルが見つかりません。': 'explainNotFound',
  'ファイル形式が判断できません。': 'explainUnknown',
  'ファイルが作成できません。': 'explainCannotCreate',
};

export function messageHtml(error) {
  const text = String(error?.message ?? error);
  const known = EXPLANATIONS[text] ?? (error?.name === 'NotReadableError' ? 'explainUnreadable' : undefined);
  // The tool's own messages are Japanese; the browser's are in its own language.
  const language = EXPLANATIONS[text] ? ' lang="ja"' : '';
  return `<div class="message" role="alert"><span class="tool-text"${language}>${escapeHtml(text)}</span>
    <p>${escapeHtml(t(known ?? 'explainOther'))}</p></div>`;
}
