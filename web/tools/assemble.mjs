// Puts the browser edition together: wmdsplit.mjs (the module, with the
// worker, fflate and the engine's WebAssembly inlined) and wmdsplit.html
// (the page with its styles, its script and that module inlined), both
// self-contained so that they work from file:// as well as from a server.
//
//   node assemble.mjs ENGINE_JS FFLATE_UMD ENGINE_DIR PAGE_DIR OUT_DIR
import fs from 'node:fs';
import path from 'node:path';

const [engineJs, fflateUmd, engineDir, pageDir, outDir] = process.argv.slice(2);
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
const moduleBody = `const WORKER_SOURCE = ${JSON.stringify(workerSource)};\n\n${read(path.join(engineDir, 'module.js'))}`;

fs.mkdirSync(outDir, { recursive: true });
fs.writeFileSync(path.join(outDir, 'wmdsplit.mjs'), `${moduleBody}\nexport { openArchive };\n`);

// The page imports the module by name; in the single file it takes the
// same bindings from the inlined module instead.
const importLine = /import\s*\{([^}]*)\}\s*from\s*['"]\.\/wmdsplit\.mjs['"];?/;
let pageScript = read(path.join(pageDir, 'page.js'));
const found = pageScript.match(importLine);
if (!found) fail('page.js does not import ./wmdsplit.mjs');
const bindings = found[1].replace(/\s+as\s+/g, ': ');
pageScript = pageScript.replace(importLine, `const {${bindings}} = wmdsplitModule;`);
if (/^\s*import\s/m.test(pageScript)) fail('page.js imports something besides ./wmdsplit.mjs');
const script = `const wmdsplitModule = (() => {\n${moduleBody}\nreturn { openArchive };\n})();\n${pageScript}`;

let html = read(path.join(pageDir, 'index.html'));
const styleTag = /<link\s+rel="stylesheet"\s+href="page\.css"\s*\/?>/;
const scriptTag = /<script\s+type="module"\s+src="page\.js"\s*><\/script>/;
if (!styleTag.test(html)) fail('index.html has no <link rel="stylesheet" href="page.css">');
if (!scriptTag.test(html)) fail('index.html has no <script type="module" src="page.js"></script>');
const css = inlineSafe(read(path.join(pageDir, 'page.css')), 'style');
html = html.replace(styleTag, () => `<style>\n${css}</style>`);
html = html.replace(scriptTag, () => `<script type="module">\n${inlineSafe(script, 'script')}</script>`);
fs.writeFileSync(path.join(outDir, 'wmdsplit.html'), html);
