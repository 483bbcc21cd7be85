// Puts the browser edition together: wmdsplit.mjs (the module, with the
// worker, fflate and the engine's WebAssembly inlined) and wmdsplit.html
// (the page with its styles, its script and that module inlined), both
// self-contained so that they work from file:// as well as from a server.
//
//   node assemble.mjs ENGINE_JS FFLATE_UMD ENGINE_DIR PAGE_DIR OUT_DIR MIDI_DIR BANK
import fs from 'node:fs';
import path from 'node:path';
import { build } from 'esbuild';

const [engineJs, fflateUmd, engineDir, pageDir, outDir, midiDir, bankFile] = process.argv.slice(2);
const read = (file) => fs.readFileSync(file, 'utf8');

function fail(message) {
  console.error(`assemble: ${message}`);
  process.exit(1);
}

// Inlined text must not end the element it sits in.
function inlineSafe(text, tag) {
  return text.replace(new RegExp(`</(${tag})`, 'gi'), '<\\/$1');
}

const workerSource = [read(fflateUmd), read(engineJs), read(path.join(engineDir, 'worker.js'))].join('\n');

// The synthesizer's worker (spessasynth_core and its Vorbis decoder with
// it), and the MIDI side of the module with that worker and the built-in
// bank in it as text.
const bundle = async (entry, options) => (await build({
  entryPoints: [path.join(midiDir, entry)], bundle: true, write: false, format: 'iife',
  target: 'es2022', platform: 'browser', legalComments: 'none', logLevel: 'error', ...options,
})).outputFiles[0].text;
const synthSource = await bundle('synth-worker.js', { minify: true });
const bankInfo = JSON.parse(read(`${bankFile}.json`));
const assets = {
  name: 'midi-assets',
  setup(b) {
    b.onResolve({ filter: /^wmdsplit:midi-assets$/ }, () => ({ path: 'midi-assets', namespace: 'wmdsplit' }));
    b.onLoad({ filter: /.*/, namespace: 'wmdsplit' }, () => ({
      contents: `export const workerSource = ${JSON.stringify(synthSource)};
export const bankInfo = ${JSON.stringify({ name: bankInfo.name, licence: bankInfo.licence, copyright: bankInfo.copyright })};
export const bankBase64 = "${fs.readFileSync(bankFile).toString('base64')}";`,
      loader: 'js',
    }));
  },
};
const midiPart = await bundle('index.js', { globalName: 'midi', plugins: [assets] });
const MIDI_EXPORTS = ['useSoundBank', 'useBuiltInSoundBank', 'soundBankInUse', 'BankError', 'MidiError'];
const exported = ['openArchive', ...MIDI_EXPORTS].join(', ');
const moduleBody = `${midiPart}\nconst { ${MIDI_EXPORTS.join(', ')} } = midi;\nconst WORKER_SOURCE = ${JSON.stringify(workerSource)};\n\n${read(path.join(engineDir, 'module.js'))}`;

fs.mkdirSync(outDir, { recursive: true });
fs.writeFileSync(path.join(outDir, 'wmdsplit.mjs'), `${moduleBody}\nexport { ${exported} };\n`);

// The page imports the module by name; in the single file it takes the
// same bindings from the inlined module instead.
const importLine = /import\s*\{([^}]*)\}\s*from\s*['"]\.\/wmdsplit\.mjs['"];?/;
let pageScript = read(path.join(pageDir, 'page.js'));
const found = pageScript.match(importLine);
if (!found) fail('page.js does not import ./wmdsplit.mjs');
const bindings = found[1].replace(/\s+as\s+/g, ': ');
pageScript = pageScript.replace(importLine, `const {${bindings}} = wmdsplitModule;`);
if (/^\s*import\s/m.test(pageScript)) fail('page.js imports something besides ./wmdsplit.mjs');
const script = `const wmdsplitModule = (() => {\n${moduleBody}\nreturn { ${exported} };\n})();\n${pageScript}`;

let html = read(path.join(pageDir, 'index.html'));
const styleTag = /<link\s+rel="stylesheet"\s+href="page\.css"\s*\/?>/;
const scriptTag = /<script\s+type="module"\s+src="page\.js"\s*><\/script>/;
if (!styleTag.test(html)) fail('index.html has no <link rel="stylesheet" href="page.css">');
if (!scriptTag.test(html)) fail('index.html has no <script type="module" src="page.js"></script>');
const css = inlineSafe(read(path.join(pageDir, 'page.css')), 'style');
html = html.replace(styleTag, () => `<style>\n${css}</style>`);
html = html.replace(scriptTag, () => `<script type="module">\n${inlineSafe(script, 'script')}</script>`);
fs.writeFileSync(path.join(outDir, 'wmdsplit.html'), html);
