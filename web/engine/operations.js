// What the engine's worker takes, by name: the worker's table of handlers
// and the module's calls are both built from this one list.
export const ENGINE_OPERATIONS = { requests: ['open', 'extract', 'plan', 'files', 'archiveFiles', 'zip', 'midi', 'repack', 'create'] };
