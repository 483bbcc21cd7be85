// The sound bank section: which bank MIDI entries play with (its name and
// licence), the user's own bank loaded from a file and remembered for the
// next visit, and the way back to the built-in one.
import { soundBankInUse, useBuiltInSoundBank, useSoundBank } from '../module/index.js';
import { forgetBank, rememberBank, rememberedBank } from './bank-store.js';
import { $, escapeHtml } from './dom.js';
import { messageHtml } from './message.js';
import { stopPlaying } from './player.js';
import { t } from './words.js';

let status = null;      // { words } or { error }
let ownBank = false;    // the page handed the module a bank of the user's

// Shows the bank in use; a user bank the module has dropped (it turned out
// no bank on first use) is forgotten here too.
export function showBank(newStatus) {
  if (newStatus !== undefined) status = newStatus;
  const bank = soundBankInUse();
  if (ownBank && bank.builtIn) {
    ownBank = false;
    forgetBank();
    status ??= { words: ['bankFailed'] };
  }
  $('bank-name').textContent = bank.builtIn ? t('bankBuiltIn', bank.name, bank.licence) : t('bankUser', bank.name, bank.fileName);
  $('bank-name').title = bank.copyright ?? '';
  $('bank-back').hidden = bank.builtIn;
  $('bank-status').innerHTML = !status ? '' : status.error ? messageHtml(status.error) : escapeHtml(t(...status.words));
}

async function loadBank(file) {
  showBank({ words: ['bankLoading', file.name] });
  try {
    const info = await useSoundBank(file);
    // What plays stops with the bank it played with.
    stopPlaying();
    ownBank = true;
    const kept = await rememberBank(file, info);
    showBank({ words: kept ? ['bankUsed', info.name] : ['bankNotKept'] });
  } catch (error) {
    if (error?.name === 'BankError') error.pageText = t('bankRefused', file.name);
    showBank({ error });
  }
}

// A bank remembered from an earlier visit is used as it was, unread until
// a MIDI entry first plays.
export async function startBank() {
  showBank();
  const kept = await rememberedBank();
  if (kept?.blob) {
    await useSoundBank(kept.blob, { check: false, name: kept.name, fileName: kept.fileName });
    ownBank = true;
    showBank();
  }
}

$('bank-input').addEventListener('change', (event) => {
  const [file] = event.target.files;
  event.target.value = '';
  if (file) loadBank(file);
});

// "Now using" the built-in bank is said once the user's is forgotten, so
// that a reload right after it cannot bring the user's back.
$('bank-back').addEventListener('click', async () => {
  // The button hides itself: the focus goes to its neighbour, the choice of a bank.
  if (document.activeElement === $('bank-back')) $('bank-input').focus();
  stopPlaying();
  useBuiltInSoundBank();
  ownBank = false;
  showBank({ words: ['bankForgetting'] });
  await forgetBank();
  showBank({ words: ['bankUsed', soundBankInUse().name] });
});
