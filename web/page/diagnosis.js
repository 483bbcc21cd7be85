// What the page can tell of an archive the tool refused as of unknown kind:
// the kind its name gives, and why its directory could not be read.

const KINDS = { W: 'WLK', M: 'MLK', D: 'DAT' };
const MAX_ENTRIES = 999;

// The kind the name gives (the third letter from the end), or null.
export function kindOfName(name) {
  return name.length >= 3 ? KINDS[name[name.length - 3].toUpperCase()] ?? null : null;
}

// {code, args}: the closer failure code for an unknown-kind refusal.
export async function diagnose(file) {
  if (file.name.length < 3) return { code: 'short-name', args: [] };
  const kind = kindOfName(file.name);
  if (!kind) return { code: 'kind-letter', args: [] };
  if (file.size === 0) return { code: 'empty', args: [] };
  if (kind !== 'MLK') {
    const head = new Uint8Array(await file.slice(0, 12).arrayBuffer().catch(() => new ArrayBuffer(0)));
    const signed = kind === 'WLK' && head[0] === 0x57 && head[1] === 0x4c && head[2] === 0x4b;
    const at = signed ? 8 : 0;
    if (head.length >= at + 2) {
      const count = head[at] | (head[at + 1] << 8);
      if (count > MAX_ENTRIES) return { code: 'too-many', args: [count] };
    }
  }
  return { code: 'directory-cut', args: [] };
}
