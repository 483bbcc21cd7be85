// Bundles the browser edition with esbuild: wmdsplit.mjs (the module, with
// the worker, fflate and the engine's WebAssembly inlined) and wmdsplit.html
// (the page with its styles, its modules and that module inlined), both
// self-contained so that they work from file:// as well as from a server.
//
//   node bundle.mjs ENGINE_JS OUT_DIR
import fs from 'node:fs';
import path from 'node:path';
import { fileURLToPath } from 'node:url';
import * as esbuild from 'esbuild';

const web = path.resolve(path.dirname(fileURLToPath(import.meta.url)), '..');
const [engineJs, outDir] = process.argv.slice(2);
if (!engineJs || !outDir) {
  console.error('usage: node bundle.mjs ENGINE_JS OUT_DIR');
  process.exit(2);
}

// Two names the sources import that only the build can give: the engine
// emscripten compiled, and the worker bundled into one script.
function buildInputs(workerSource) {
  return {
    name: 'wmdsplit-build-inputs',
    setup(build) {
      build.onResolve({ filter: /^wmdsplit:engine$/ }, () => ({ path: path.resolve(engineJs) }));
      build.onResolve({ filter: /^wmdsplit:worker-source$/ }, () => ({ path: 'worker-source', namespace: 'wmdsplit' }));
      build.onLoad({ filter: /.*/, namespace: 'wmdsplit' }, () => ({ contents: workerSource, loader: 'text' }));
    },
  };
}

async function bundle(entry, format, workerSource = '') {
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
    plugins: [buildInputs(workerSource)],
  });
  return result.outputFiles[0].text;
}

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
const moduleSource = await bundle('engine/module.js', 'esm', workerSource);
const pageSource = await bundle('page/main.js', 'esm', workerSource);

fs.mkdirSync(outDir, { recursive: true });
fs.writeFileSync(path.join(outDir, 'wmdsplit.mjs'), moduleSource);

let html = fs.readFileSync(path.join(web, 'page/index.html'), 'utf8');
const css = fs.readFileSync(path.join(web, 'page/page.css'), 'utf8');
html = replaceOnce(html, /<link\s+rel="stylesheet"\s+href="page\.css"\s*\/?>/, `<style>\n${inlineSafe(css, 'style')}</style>`);
html = replaceOnce(html, /<script\s+type="module"\s+src="main\.js"\s*><\/script>/, `<script type="module">\n${inlineSafe(pageSource, 'script')}</script>`);
fs.writeFileSync(path.join(outDir, 'wmdsplit.html'), html);
