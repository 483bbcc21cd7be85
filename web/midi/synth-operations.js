// What the synthesizer's worker takes, by name: the worker's tables and the
// client's messages both come from these lists. A request carries an id and
// is always answered, with its result or an error; a notice is not.
export const SYNTH_REQUESTS = ['bank', 'render', 'start'];
export const SYNTH_NOTICES = ['want', 'loops', 'halt'];
