// Text as the keys that type it on a US keyboard, in GLFW's key codes (which
// the emulators package takes): a list of groups, each pressed together.
// "\n" is Enter, "\b" Backspace, "\x03" Ctrl-C, "\x1c" Ctrl-Break (Control
// with Pause, as on a PC's keyboard: no character stands for it), "\x02"
// Ctrl-2, "\x01" F1.
const KEY = { enter: 257, backspace: 259, f1: 290, pause: 284, shift: 340, control: 341 };

export function keysOf(text) {
  const keys = [];
  for (const c of text) {
    if (c === '\n') keys.push([KEY.enter]);
    else if (c === '\b') keys.push([KEY.backspace]);
    else if (c === '\x03') keys.push([KEY.control, 67]);
    else if (c === '\x1c') keys.push([KEY.control, KEY.pause]);
    else if (c === '\x02') keys.push([KEY.control, 50]);
    else if (c === '\x01') keys.push([KEY.f1]);
    else if (c === ':') keys.push([KEY.shift, 59]);
    else if (/[a-z]/.test(c)) keys.push([c.toUpperCase().charCodeAt(0)]);
    else if (/[A-Z]/.test(c)) keys.push([KEY.shift, c.charCodeAt(0)]);
    else keys.push([c.charCodeAt(0)]); // digits, '.', '\\', ' '
  }
  return keys;
}
