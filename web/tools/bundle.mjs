// Bundles the browser edition with esbuild: wmdsplit.mjs (the module, with
// the worker, fflate and the engine's WebAssembly inlined) and wmdsplit.html
// (the page with its styles, its modules and that module inlined), both
// self-contained so that they work from file:// as well as from a server.
// Both carry the licences of what they hold (see licences.mjs), and beside
// them go the same terms as third-party-licences.txt and as paragraphs of a
// Debian copyright file, third-party.copyright, for the packages.
//
//   node bundle.mjs ENGINE_JS OUT_DIR BANK BANK_COPYRIGHT STB_VORBIS VOICE_KERNEL
// BANK is the built-in sound bank (.sf3), with BANK.json beside it;
// BANK_COPYRIGHT the copyright file of Debian's fluidr3mono-gm-soundfont and
// STB_VORBIS Debian's stb_vorbis source (libstb-dev), whose terms they give;
// VOICE_KERNEL the synthesizer's voice loops compiled to WebAssembly.
import fs from 'node:fs';
import path from 'node:path';
import { fileURLToPath } from 'node:url';
import * as esbuild from 'esbuild';
import { debianParagraphs, legalComment, noticesText, ownLicence, pageHtml, thirdParty } from './licences.mjs';

const web = path.resolve(path.dirname(fileURLToPath(import.meta.url)), '..');
const [engineJs, outDir, bankFile, bankCopyright, stbVorbisSource, voiceKernel] = process.argv.slice(2);
if (!engineJs || !outDir || !bankFile || !bankCopyright || !stbVorbisSource || !voiceKernel) {
  console.error('usage: node bundle.mjs ENGINE_JS OUT_DIR BANK BANK_COPYRIGHT STB_VORBIS VOICE_KERNEL');
  process.exit(2);
}

// Names the sources import that only the build can give: the engine
// emscripten compiled, the worker bundled into one script, the voice loops'
// WebAssembly as base64 text, and the MIDI assets (the synthesizer's worker
// as one script, the built-in bank as base64 text, decoded only when a MIDI
// entry is first played or rendered).
function buildInputs(workerSource, midiAssets) {
  return {
    name: 'wmdsplit-build-inputs',
    setup(build) {
      build.onResolve({ filter: /^wmdsplit:engine$/ }, () => ({ path: path.resolve(engineJs) }));
      build.onResolve({ filter: /^wmdsplit:worker-source$/ }, () => ({ path: 'worker-source', namespace: 'wmdsplit' }));
      build.onResolve({ filter: /^wmdsplit:midi-assets$/ }, () => ({ path: 'midi-assets', namespace: 'wmdsplit' }));
      build.onResolve({ filter: /^wmdsplit:voice-kernel$/ }, () => ({ path: 'voice-kernel', namespace: 'wmdsplit' }));
      build.onLoad({ filter: /^voice-kernel$/, namespace: 'wmdsplit' }, () => ({
        contents: `export const voiceKernelBase64 = "${fs.readFileSync(voiceKernel).toString('base64')}";\n`, loader: 'js',
      }));
      build.onLoad({ filter: /^worker-source$/, namespace: 'wmdsplit' }, () => ({ contents: workerSource, loader: 'text' }));
      build.onLoad({ filter: /^midi-assets$/, namespace: 'wmdsplit' }, () => ({ contents: midiAssets(), loader: 'js' }));
    },
  };
}

function midiAssets(synthSource) {
  return () => {
    const info = JSON.parse(fs.readFileSync(`${bankFile}.json`, 'utf8'));
    return `export const workerSource = ${JSON.stringify(synthSource)};
export const bankInfo = ${JSON.stringify({ name: info.name, licence: info.licence, copyright: info.copyright })};
export const bankBase64 = "${fs.readFileSync(bankFile).toString('base64')}";
`;
  };
}

async function bundle(entry, format, workerSource = '', assets = () => '', options = {}) {
  const result = await esbuild.build({
    entryPoints: [path.join(web, entry)],
    bundle: true,
    write: false,
    format,
    platform: 'browser',
    target: 'es2022',
    charset: 'utf8',
    legalComments: 'inline',
    logLevel: 'warning',
    plugins: [buildInputs(workerSource, assets)],
    metafile: true,
    ...options,
  });
  for (const input of Object.keys(result.metafile.inputs)) {
    const name = /node_modules\/((@[^/]+\/)?[^/]+)\//.exec(input)?.[1];
    if (name) packages.add(name);
  }
  return result.outputFiles[0].text;
}

// The npm packages any of the bundles took code from; the page and the
// module hold every bundle.
const packages = new Set();

// Inlined text must not end the element it sits in.
function inlineSafe(text, tag) {
  return text.replace(new RegExp(`</(${tag})`, 'gi'), '<\\/$1');
}

function replaceOnce(html, tag, by) {
  if (!tag.test(html)) {
    console.error(`bundle: page/index.html has no ${tag.source}`);
    process.exit(1);
  }
  return html.replace(tag, () => by);
}

// The worker runs as a classic script from a Blob URL, so it is one script
// with nothing left to import.
const workerSource = await bundle('engine/worker.js', 'iife');
// spessasynth_core and its Vorbis decoder, minified: a third of their size.
// Its licences go in the module's opening comment and the page's list.
const synthSource = await bundle('midi/synth-worker.js', 'iife', '', undefined, { minify: true, legalComments: 'eof' });
const assets = midiAssets(synthSource);
const moduleSource = await bundle('module/index.js', 'esm', workerSource, assets);
const pageSource = await bundle('page/main.js', 'esm', workerSource, assets);

let others;
try {
  others = thirdParty(web, packages, true, { stbVorbisSource, bankCopyright });
} catch (error) {
  console.error(`bundle: ${error.message}`);
  process.exit(1);
}

fs.mkdirSync(outDir, { recursive: true });
fs.writeFileSync(path.join(outDir, 'wmdsplit.mjs'), `${legalComment(others)}\n${moduleSource}`);
fs.writeFileSync(path.join(outDir, 'third-party-licences.txt'),
  noticesText(others, 'The browser page of wmdsplit carries the following code and data of others, under the terms given here.'));
fs.writeFileSync(path.join(outDir, 'third-party.copyright'), debianParagraphs(others));

let html = fs.readFileSync(path.join(web, 'page/index.html'), 'utf8');
const css = fs.readFileSync(path.join(web, 'page/page.css'), 'utf8');
html = replaceOnce(html, /<link\s+rel="stylesheet"\s+href="page\.css"\s*\/?>/, `<style>\n${inlineSafe(css, 'style')}</style>`);
html = replaceOnce(html, /<!-- licences -->/, pageHtml([ownLicence(path.join(web, '..')), ...others]));
html = replaceOnce(html, /<script\s+type="module"\s+src="main\.js"\s*><\/script>/, `<script type="module">\n${inlineSafe(pageSource, 'script')}</script>`);
fs.writeFileSync(path.join(outDir, 'wmdsplit.html'), html);
