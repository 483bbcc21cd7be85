// The worker's side of a channel: answers every request of the listed names
// through its handler, with the result or with an error (an unknown name
// too), so that no request waits forever; hands notices to their handlers.
import { errorMessage } from './messages.js';

// operations: the worker's { requests, notices, events }; handlers: a
// function for each request and notice, called with the message's args and,
// for a request, report(progress). status() is sent with every answer.
// Gives tell(event, args, transfer) for the worker's events.
export function serve(name, operations, handlers, { status = () => undefined } = {}) {
  const pick = (list = []) => new Map(list.map((op) => {
    if (typeof handlers[op] !== 'function') throw new TypeError(`${name}: nothing handles ${op}`);
    return [op, handlers[op]];
  }));
  const requests = pick(operations.requests);
  const notices = pick(operations.notices);
  const events = new Set(operations.events ?? []);

  self.onmessage = async ({ data }) => {
    const { id, op, args = {} } = data ?? {};
    if (id === undefined) {
      // A notice has no one to answer: one that fails or is unknown is dropped.
      try {
        await notices.get(op)?.(args);
      } catch { /* nothing waits for it */ }
      return;
    }
    const answer = (message) => postMessage({ id, ...message, status: status() });
    try {
      const run = requests.get(op);
      if (!run) throw new TypeError(`${name}: no operation named ${JSON.stringify(op)}`);
      answer({ result: await run(args, (progress) => postMessage({ id, progress })) });
    } catch (error) {
      answer({ error: errorMessage(error) });
    }
  };

  return {
    tell(event, args, transfer = []) {
      if (!events.has(event)) throw new TypeError(`${name}: no event named ${event}`);
      postMessage({ event, args }, transfer);
    },
  };
}
