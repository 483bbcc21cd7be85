// The plate reverb's sample loop as WebAssembly, written out as bytes here
// for one reverb's delay lines and taps: the same double arithmetic in the
// same order as processPlate in fast-reverb.js, with the same rounding to
// 32-bit floats where a line is written, so the same samples. The lines,
// masks and taps are constants of the code, and the lines live in the
// module's memory (the reverb's arrays become views of it).
import { F64 as D, I32 as I, functionWriter, op } from './wasm-writer.js';

// Where the loop finds its numbers, in 64-bit slots from address 0.
export const F64 = ['fi', 'si', 'dc', 'ft', 'st', 'dp', 'ed', 'preLPF', 'gain', 'ex', 'lp1', 'lp2', 'lp3', 'excPhase',
  'cos1', 'sin1', 'cos2', 'sin2', 'stepC1', 'stepS1', 'stepC2', 'stepS2'];
// Then 32-bit places: the pre-delay's read place, and each line's write and
// read places (as indexes into its line).
const I32_AT = F64.length * 8;
export const I32 = ['pRead', ...Array.from({ length: 12 }, (_, k) => `w${k}`), ...Array.from({ length: 12 }, (_, k) => `r${k}`)];

// layout: { lines: [{ at, mask }] (bytes, element mask), pDelay: { at, length },
// outLeft, outRight (byte addresses), taps: [14 element offsets], pages }.
export function plateModule(layout) {
  const writer = functionWriter();
  const { emit, local, get, set, tee, i32, f64, mem } = writer;
  for (const name of F64) local(name, D);
  for (const name of I32) local(name, I);
  for (const name of ['i', 'at']) local(name, I);
  for (const name of ['pre', 'split', 'exc', 'exc2', 'tap4', 'tap8', 'temp', 'frac', 'x0', 'x1', 'x2', 'x3', 'next']) local(name, D);
  const { lines, taps } = layout;

  // Loads of the numbers into locals.
  F64.forEach((name, k) => { i32(0); emit(op.f64Load, ...mem(3, k * 8)); set(name); });
  I32.forEach((name, k) => { i32(0); emit(op.i32Load, ...mem(2, I32_AT + k * 4)); set(name); });

  // A line's element at an index already on the stack, masked, as a double.
  const loadAt = (k) => {
    i32(lines[k].mask); emit(op.i32And); i32(2); emit(op.i32Shl);
    emit(op.f32Load, ...mem(2, lines[k].at), op.f64Promote);
  };
  // A line's read place is always within it.
  const read = (k) => { get(`r${k}`); i32(2); emit(op.i32Shl, op.f32Load, ...mem(2, lines[k].at), op.f64Promote); };
  const tapRead = (k, t) => { get(`r${k}`); i32(taps[t]); emit(op.i32Add); loadAt(k); };
  // Writes the double on the stack to line k's write place, keeping it in
  // `into` (the value itself, not its 32-bit rounding, as the JS keeps).
  const write = (k, into) => {
    set(into);
    get(`w${k}`); i32(2); emit(op.i32Shl);
    get(into); emit(op.f32Demote, op.f32Store, ...mem(2, lines[k].at));
  };
  // Cubic interpolation of line k at the fractional place in local `place`.
  const cubic = (k, place, into) => {
    get(place); get(place); emit(op.i32TruncF64); tee('at'); emit(op.f64ConvertI32, op.f64Sub); set('frac');
    get('at'); get(`r${k}`); emit(op.i32Add); i32(1); emit(op.i32Sub); set('at');
    ['x0', 'x1', 'x2', 'x3'].forEach((x, j) => { get('at'); if (j) { i32(j); emit(op.i32Add); } loadAt(k); set(x); });
    // a = (3 * (x1 - x2) - x0 + x3) / 2
    f64(3); get('x1'); get('x2'); emit(op.f64Sub, op.f64Mul); get('x0'); emit(op.f64Sub); get('x3'); emit(op.f64Add);
    f64(0.5); emit(op.f64Mul);
    get('frac'); emit(op.f64Mul);
    // b = 2 * x2 + x0 - (5 * x1 + x3) / 2
    f64(2); get('x2'); emit(op.f64Mul); get('x0'); emit(op.f64Add);
    f64(5); get('x1'); emit(op.f64Mul); get('x3'); emit(op.f64Add); f64(0.5); emit(op.f64Mul); emit(op.f64Sub);
    emit(op.f64Add); get('frac'); emit(op.f64Mul);
    // c = (x2 - x0) / 2
    get('x2'); get('x0'); emit(op.f64Sub); f64(0.5); emit(op.f64Mul);
    emit(op.f64Add); get('frac'); emit(op.f64Mul); get('x1'); emit(op.f64Add);
    set(into);
  };
  // lp += coefficient * (value - lp), the value pushed by `value`.
  const follow = (lp, coefficient, value) => { get(lp); get(coefficient); value(); get(lp); emit(op.f64Sub, op.f64Mul, op.f64Add); set(lp); };

  emit(op.block, 0x40, op.loop, 0x40);
  get('i'); get('n'); emit(op.i32Eq, op.brIf, 1);
  // lp1 += preLPF * (pDelay[pRead] - lp1); the read place steps on, wrapping.
  follow('lp1', 'preLPF', () => { get('pRead'); i32(2); emit(op.i32Shl); emit(op.f32Load, ...mem(2, layout.pDelay.at), op.f64Promote); });
  i32(0); get('pRead'); i32(1); emit(op.i32Add); tee('pRead'); get('pRead'); i32(layout.pDelay.length); emit(op.i32Eq, op.select); set('pRead');
  // The input diffusers.
  get('lp1'); get('fi'); read(0); emit(op.f64Mul, op.f64Sub); write(0, 'pre');
  get('fi'); get('pre'); read(1); emit(op.f64Sub, op.f64Mul); read(0); emit(op.f64Add); write(1, 'pre');
  get('fi'); get('pre'); emit(op.f64Mul); read(1); emit(op.f64Add); get('si'); read(2); emit(op.f64Mul, op.f64Sub); write(2, 'pre');
  get('si'); get('pre'); read(3); emit(op.f64Sub, op.f64Mul); read(2); emit(op.f64Add); write(3, 'pre');
  get('si'); get('pre'); emit(op.f64Mul); read(3); emit(op.f64Add); set('split');
  get('ed'); f64(1); get('cos1'); emit(op.f64Add, op.f64Mul); set('exc');
  get('ed'); f64(1); get('sin2'); emit(op.f64Add, op.f64Mul); set('exc2');
  // The tank's two halves.
  cubic(4, 'exc', 'tap4');
  get('split'); get('dc'); read(11); emit(op.f64Mul, op.f64Add); get('ft'); get('tap4'); emit(op.f64Mul, op.f64Add); write(4, 'temp');
  get('tap4'); get('ft'); get('temp'); emit(op.f64Mul, op.f64Sub); write(5, 'next');
  follow('lp2', 'dp', () => read(5));
  get('dc'); get('lp2'); emit(op.f64Mul); get('st'); read(6); emit(op.f64Mul, op.f64Sub); write(6, 'temp');
  read(6); get('st'); get('temp'); emit(op.f64Mul, op.f64Add); write(7, 'next');
  cubic(8, 'exc2', 'tap8');
  get('split'); get('dc'); read(7); emit(op.f64Mul, op.f64Add); get('ft'); get('tap8'); emit(op.f64Mul, op.f64Add); write(8, 'temp');
  get('tap8'); get('ft'); get('temp'); emit(op.f64Mul, op.f64Sub); write(9, 'next');
  follow('lp3', 'dp', () => read(9));
  get('dc'); get('lp3'); emit(op.f64Mul); get('st'); read(10); emit(op.f64Mul, op.f64Sub); write(10, 'temp');
  read(10); get('st'); get('temp'); emit(op.f64Mul, op.f64Add); write(11, 'next');
  // The outputs: seven taps each, added to what is there.
  const side = (address, terms) => {
    get('i'); i32(2); emit(op.i32Shl); tee('at');
    get('at'); emit(op.f32Load, ...mem(2, address), op.f64Promote);
    terms.forEach(([sign, k, t], j) => { tapRead(k, t); if (j) emit(sign > 0 ? op.f64Add : op.f64Sub); });
    get('gain'); emit(op.f64Mul, op.f64Add, op.f32Demote, op.f32Store, ...mem(2, address));
  };
  side(layout.outLeft, [[1, 9, 0], [1, 9, 1], [-1, 10, 2], [1, 11, 3], [-1, 5, 4], [-1, 6, 5], [-1, 7, 6]]);
  side(layout.outRight, [[1, 5, 7], [1, 5, 8], [-1, 6, 9], [1, 7, 10], [-1, 9, 11], [-1, 10, 12], [-1, 11, 13]]);
  // The modulation turns on by one step.
  get('excPhase'); get('ex'); emit(op.f64Add); set('excPhase');
  for (const [c, sn, sc, ss] of [['cos1', 'sin1', 'stepC1', 'stepS1'], ['cos2', 'sin2', 'stepC2', 'stepS2']]) {
    get(c); get(sc); emit(op.f64Mul); get(sn); get(ss); emit(op.f64Mul, op.f64Sub); set('next');
    get(sn); get(sc); emit(op.f64Mul); get(c); get(ss); emit(op.f64Mul, op.f64Add); set(sn);
    get('next'); set(c);
  }
  for (let k = 0; k < 12; k++) {
    for (const p of [`w${k}`, `r${k}`]) { get(p); i32(1); emit(op.i32Add); i32(lines[k].mask); emit(op.i32And); set(p); }
  }
  get('i'); i32(1); emit(op.i32Add); set('i');
  emit(op.br, 0, op.end, op.end);
  // Back to memory.
  for (const name of ['lp1', 'lp2', 'lp3', 'excPhase']) { i32(0); get(name); emit(op.f64Store, ...mem(3, F64.indexOf(name) * 8)); }
  I32.forEach((name, k) => { i32(0); get(name); emit(op.i32Store, ...mem(2, I32_AT + k * 4)); });
  return writer.module(layout.pages);
}

export const I32_BASE = I32_AT;
