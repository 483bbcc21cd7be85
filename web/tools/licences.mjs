// The licences of what the built page and module carry, each read at build
// time from the package that brought it: an npm package's own LICENSE (and
// NOTICE, where it has one), and for what came from Debian the texts of the
// Debian package. Nothing here is copied by hand, so an upgrade brings its
// own terms along.
import fs from 'node:fs';
import path from 'node:path';

// The names the Debian copyright file gives the licences that npm names.
const DEBIAN_NAMES = { MIT: 'Expat', 'Apache-2.0': 'Apache-2.0' };

const read = (file, what) => {
  if (!fs.existsSync(file)) throw new Error(`${file} is missing: ${what}`);
  return fs.readFileSync(file, 'utf8').replace(/\r\n/g, '\n').replace(/^\s*\n/, '').trimEnd();
};

// The copyright lines of a text, bar the Apache licence's own example.
const copyrightLines = (text) => text.split('\n').map((line) => line.trim())
  .filter((line) => /copyright (©|\(c\))/i.test(line) && !line.includes('[yyyy]'));

// The project's own files that are derived from a package's code, and so
// under its terms: they go into the same outputs as the package.
const DERIVED = {
  spessasynth_core: {
    files: ['web/midi/fast-voice.js', 'web/midi/voice-kernel.c'],
    what: "the synthesizer's voice loops, in the page as JavaScript and WebAssembly",
  },
};

// An npm package the bundle took code from.
function npmPackage(web, name) {
  const dir = path.join(web, 'node_modules', name);
  const info = JSON.parse(read(path.join(dir, 'package.json'), `run npm ci in ${web}`));
  const licence = info.license;
  if (!DEBIAN_NAMES[licence]) throw new Error(`${name} is under ${licence}, which the Debian copyright file cannot name yet`);
  const licenceFile = ['LICENSE', 'LICENSE.md', 'LICENCE', 'COPYING'].map((f) => path.join(dir, f)).find((f) => fs.existsSync(f));
  if (!licenceFile) throw new Error(`${name} ${info.version} comes without a licence file`);
  const texts = [read(licenceFile)];
  const notice = path.join(dir, 'NOTICE');
  if (fs.existsSync(notice)) texts.push(read(notice));
  // Apache's text names no holder: the package says who in its README or as its author.
  const readme = path.join(dir, 'README.md');
  let copyright = copyrightLines(texts[0]);
  if (copyright.length === 0 && fs.existsSync(readme)) copyright = copyrightLines(read(readme));
  if (copyright.length === 0) copyright = [`Copyright ${info.author?.name ?? info.author}`];
  const derived = DERIVED[name];
  return {
    name,
    version: info.version,
    licence,
    debianLicence: DEBIAN_NAMES[licence],
    copyright,
    text: texts.join('\n\n'),
    files: [`web/node_modules/${name}/*`, ...(derived?.files ?? [])].join(' '),
    derived: derived && `wmdsplit's ${derived.files.join(' and ')} (${derived.what}) are derived from ${name}'s code, under the same terms.`,
  };
}

// stb-vorbis is stb_vorbis compiled to WebAssembly; stb_vorbis keeps its own
// terms (MIT or public domain), as the end of Debian's copy of it gives them.
function stbVorbis(source) {
  const text = read(source, "install Debian's libstb-dev");
  const start = text.indexOf('This software is available under 2 licenses');
  const end = text.indexOf('*/', start);
  if (start < 0 || end < 0) throw new Error(`${source} has no licence block at its end`);
  const terms = text.slice(start, end).replace(/^-+$/gm, '').replace(/\n{2,}/g, '\n\n').trim();
  const version = /Ogg Vorbis audio decoder - v([0-9.]+)/.exec(text)?.[1];
  return {
    name: 'stb_vorbis',
    version,
    licence: 'MIT OR Unlicense',
    debianLicence: 'Expat or public-domain',
    copyright: copyrightLines(terms),
    text: terms,
    files: 'stb_vorbis.c',
    comment: 'Compiled to WebAssembly in web/node_modules/stb-vorbis/dist/index.js.',
    publicDomain: terms.slice(terms.indexOf('ALTERNATIVE B')).split('\n').slice(1).join('\n').trim(),
  };
}

// The built-in bank: Debian's fluidr3mono-gm-soundfont, made smaller.
function bank(copyrightFile) {
  const text = read(copyrightFile, "install Debian's fluidr3mono-gm-soundfont");
  return {
    name: 'FluidR3Mono GM',
    licence: 'MIT',
    debianLicence: 'Expat',
    copyright: copyrightLines(text),
    text,
    files: 'FluidR3Mono_GM.sf3',
    comment: "The page's built-in sound bank: FluidR3Mono_GM.sf3 of Debian's fluidr3mono-gm-soundfont, with its samples compressed again.",
  };
}

// Everything others wrote that the bundles took, in a fixed order:
// `packages` the npm packages esbuild read from, `withBank` whether the bank
// went in.
export function thirdParty(web, packages, withBank, { stbVorbisSource, bankCopyright }) {
  const list = [...packages].sort().map((name) => npmPackage(web, name));
  if (packages.has('stb-vorbis')) list.push(stbVorbis(stbVorbisSource));
  if (withBank) list.push(bank(bankCopyright));
  return list;
}

// The project's own terms, which the page shows first.
export function ownLicence(repo) {
  const text = read(path.join(repo, 'LICENSE'));
  return { name: 'wmdsplit', licence: 'MIT', copyright: copyrightLines(text), text };
}

const title = (c) => `${c.name}${c.version ? ` ${c.version}` : ''} (${c.licence})`;

// One component as plain text: its name, version and licence, who holds it, the terms.
export function plainText(c) {
  const holders = c.copyright.filter((line) => !c.text.includes(line));
  return [title(c), ...holders, ...(c.derived ? ['', c.derived] : []), '', c.text].join('\n');
}

// All of them as one text, for a file of its own or a comment.
export function noticesText(list, intro) {
  const rule = '-'.repeat(72);
  return [intro, ...list.map((c) => `${rule}\n${plainText(c)}`)].join('\n\n').concat('\n');
}

// The module's opening comment: a legal comment (/*! */), which every
// minifier keeps.
export function legalComment(list) {
  const text = noticesText(list, 'wmdsplit.mjs carries the following code and data of others, under the terms given here.');
  return `/*!\n${text.replaceAll('*/', '* /')}*/`;
}

const escapeHtml = (s) => s.replace(/[&<>"]/g, (ch) => ({ '&': '&amp;', '<': '&lt;', '>': '&gt;', '"': '&quot;' })[ch]);

// The page's list of licences: one disclosure a component, named in English
// whatever the page's language, since the terms are English.
export function pageHtml(list) {
  return list.map((c) => `<details class="licence" lang="en"><summary>${escapeHtml(title(c))}</summary>` +
    `<pre>${escapeHtml(plainText(c))}</pre></details>`).join('\n');
}

// Debian's copyright file's paragraphs for the page's components: one Files
// paragraph each, then a License paragraph for each licence they name that
// the project's own Expat paragraph does not give already.
export function debianParagraphs(list) {
  const field = (text) => text.split('\n').map((line) => ` ${line.trim() === '' ? '.' : line}`).join('\n');
  const paragraphs = list.map((c) => [
    `Files: ${c.files}`,
    `Copyright: ${c.copyright.map((line) => line.replace(/^.*?copyright( ©| \(c\))?\s*/i, '')).join('\n ')}`,
    `License: ${c.debianLicence}`,
    `Comment: ${c.comment ?? `The npm package ${c.name} ${c.version}.`}${c.derived ? `\n ${c.derived}` : ''}\n Built into the page in usr/share/wmdsplit/.`,
  ].join('\n'));
  const names = new Set(list.flatMap((c) => c.debianLicence.split(' or ')));
  if (names.has('Apache-2.0')) {
    paragraphs.push(`License: Apache-2.0\n${field('On Debian systems, the full text of the Apache License, Version 2.0, is in\n/usr/share/common-licenses/Apache-2.0.')}`);
  }
  const publicDomain = list.find((c) => c.publicDomain);
  if (publicDomain) paragraphs.push(`License: public-domain\n${field(publicDomain.publicDomain)}`);
  return `${paragraphs.join('\n\n')}\n`;
}
