// The operations the worker answers, by name: the worker's table of them
// and the module's calls are both built from this one list.
export const OPERATIONS = ['open', 'extract', 'plan', 'files', 'zip', 'midi'];
