// The page's words in its two languages, and which of them it speaks.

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

let lang = pickLanguage();

function pickLanguage() {
  try {
    const kept = localStorage.getItem('wmdsplit-language');
    if (kept === 'ja' || kept === 'en') return kept;
  } catch { /* storage may be off for file:// pages */ }
  const wanted = navigator.languages?.length ? navigator.languages : [navigator.language || ''];
  return wanted[0]?.toLowerCase().startsWith('ja') ? 'ja' : 'en';
}

export function language() {
  return lang;
}

// Changes to the other language, kept for next time where storage allows.
export function switchLanguage() {
  lang = lang === 'ja' ? 'en' : 'ja';
  try { localStorage.setItem('wmdsplit-language', lang); } catch { /* not kept, then */ }
}

// The words of the current language, for callers that take many at once.
export function words() {
  return WORDS[lang];
}

export function t(key, ...args) {
  const word = WORDS[lang][key];
  return typeof word === 'function' ? word(...args) : word;
}
