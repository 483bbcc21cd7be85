// A small writer of WebAssembly modules for the effects' sample loops: one
// function `run(frames)` over the module's own memory (exported as
// `memory`), its code written instruction by instruction.

const unsigned = (n) => {
  const out = [];
  do {
    let byte = n & 0x7f;
    n >>>= 7;
    if (n) byte |= 0x80;
    out.push(byte);
  } while (n);
  return out;
};
const signed = (n) => {
  const out = [];
  for (;;) {
    const byte = n & 0x7f;
    n >>= 7;
    if ((n === 0 && !(byte & 0x40)) || (n === -1 && byte & 0x40)) return [...out, byte];
    out.push(byte | 0x80);
  }
};
const section = (id, bytes) => [id, ...unsigned(bytes.length), ...bytes];
const vector = (items) => [...unsigned(items.length), ...items.flat()];
const name = (text) => vector([...text].map((c) => c.charCodeAt(0)));

// Opcodes used.
export const op = {
  block: 0x02, loop: 0x03, if: 0x04, else: 0x05, end: 0x0b, br: 0x0c, brIf: 0x0d, select: 0x1b,
  i32Load: 0x28, f64Load: 0x2b, f32Load: 0x2a, i32Store: 0x36, f32Store: 0x38, f64Store: 0x39,
  i32Eq: 0x46, i32LtS: 0x48, i32GeS: 0x4e,
  f64Ne: 0x62, f64Lt: 0x63, f64Ge: 0x66,
  i32Add: 0x6a, i32Sub: 0x6b, i32And: 0x71, i32Shl: 0x74,
  f64Abs: 0x99, f64Add: 0xa0, f64Sub: 0xa1, f64Mul: 0xa2, f64Div: 0xa3, f64Min: 0xa4, f64Max: 0xa5,
  i32TruncF64: 0xaa, f32Demote: 0xb6, f64ConvertI32: 0xb7, f64Promote: 0xbb,
};
export const I32 = 0x7f;
export const F64 = 0x7c;

// The body of run(frames): local 0 is the frame count, named "n".
export function functionWriter() {
  const code = [];
  const locals = { n: 0 };
  const types = [];
  const w = {
    emit: (...bytes) => code.push(...bytes),
    local(localName, type) {
      locals[localName] = Object.keys(locals).length;
      types.push(type);
    },
    get: (localName) => w.emit(0x20, ...unsigned(locals[localName])),
    set: (localName) => w.emit(0x21, ...unsigned(locals[localName])),
    tee: (localName) => w.emit(0x22, ...unsigned(locals[localName])),
    i32: (value) => w.emit(0x41, ...signed(value)),
    f64: (value) => w.emit(0x44, ...new Uint8Array(Float64Array.of(value).buffer)),
    // Memory arguments: alignment (log 2), then a constant offset.
    mem: (align, offset) => [...unsigned(align), ...unsigned(offset)],
    // The module: its memory of `pages` pages, and run with this body.
    module(pages) {
      const runs = [];
      for (const type of types) {
        if (runs.length && runs[runs.length - 1][1] === type) runs[runs.length - 1][0]++;
        else runs.push([1, type]);
      }
      const body = [...vector(runs.map(([count, type]) => [...unsigned(count), type])), ...code, op.end];
      return new Uint8Array([
        0x00, 0x61, 0x73, 0x6d, 0x01, 0x00, 0x00, 0x00,
        ...section(1, vector([[0x60, 1, I32, 0]])),
        ...section(3, vector([[0]])),
        ...section(5, vector([[0x00, ...unsigned(pages)]])),
        ...section(7, vector([[...name('memory'), 0x02, 0], [...name('run'), 0x00, 0]])),
        ...section(10, vector([[...unsigned(body.length), ...body]])),
      ]);
    },
  };
  return w;
}
