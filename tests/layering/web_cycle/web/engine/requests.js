import { midiFacts } from '../midi/archive.js';

export function extractEntry() {
  return midiFacts;
}
