// Runs in the page: one DOSBox-X (emulators' JSPI build, in a worker) per
// run, with the files given, until the batch file has written DONE.TXT;
// then every file of its drive, read back. Keys, when given, are pressed
// once the program runs (RUNNING.TXT), and the screen is kept as a PNG.
'use strict';

const sleep = (ms) => new Promise((resolve) => setTimeout(resolve, ms));

async function waitFor(ci, name, ms) {
  for (const end = Date.now() + ms; Date.now() < end; await sleep(50)) {
    const tree = await ci.fsTree();
    if ((tree.nodes ?? []).some((n) => n.name.toUpperCase() === name)) return true;
  }
  return false;
}

async function png(image) {
  const canvas = new OffscreenCanvas(image.width, image.height);
  canvas.getContext('2d').putImageData(image, 0, 0);
  const blob = await canvas.convertToBlob({ type: 'image/png' });
  return Array.from(new Uint8Array(await blob.arrayBuffer()));
}

// files: [{path, bytes (an array of numbers)}]; keys: [[code, ...], ...],
// each group pressed together.
window.runDos = async function runDos(conf, files, keys, screenshot) {
  emulators.pathPrefix = '/emulators/';
  const init = [conf, ...files.map((f) => ({ path: f.path, contents: new Uint8Array(f.bytes) }))];
  const ci = await emulators.dosboxXJspiWorker(init);
  try {
    if (keys.length > 0 && (await waitFor(ci, 'RUNNING.TXT', 30000))) {
      // Typed answers wait for the program's first prompt.
      await sleep(300);
      for (const group of keys) {
        for (const code of group) ci.sendKeyEvent(code, true);
        await sleep(60);
        for (const code of [...group].reverse()) ci.sendKeyEvent(code, false);
        await sleep(60);
      }
    }
    const done = await waitFor(ci, 'DONE.TXT', 60000);
    const picture = screenshot && done ? await png(await ci.screenshot()) : null;
    const out = {};
    for (const node of (await ci.fsTree()).nodes ?? []) {
      if (node.nodes !== null) continue;
      out[node.name] = Array.from(await ci.fsReadFile(node.name));
    }
    return { done, files: out, picture };
  } finally {
    // Some emulators never answer the exit (the PC-98 after an 8086's run).
    await Promise.race([ci.exit(), sleep(2000)]);
  }
};
