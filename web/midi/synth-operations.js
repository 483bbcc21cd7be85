// What the synthesizer's worker takes and tells, by name: the worker's
// tables and the client's calls are both built from this one list.
// Requests are always answered, with their result or an error; notices
// are not; events (blocks of live playback, and why one stream ended) come
// from the worker unasked.
export const SYNTH_OPERATIONS = {
  requests: ['bank', 'render', 'start'],
  notices: ['want', 'loops', 'halt'],
  events: ['block', 'failure'],
};
