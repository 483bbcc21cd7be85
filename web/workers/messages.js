// The messages between the module and every worker it starts, the engine's
// and the synthesizer's alike. Each worker names what it takes in one list,
// { requests, notices, events }, that both sides are built from:
//   to the worker   { id, op, args }          a request, always answered
//                   { op, args }              a notice, never answered
//   from the worker { id, progress }          progress of a request
//                   { id, result, status }    its answer
//                   { id, error, status }     its failure (see errorMessage)
//                   { event, args }           something the worker tells unasked
// `status` is what the worker says of itself with every answer (the
// engine: its memory).

// An Error as a message: its name, its message and its own plain fields
// (a failure's code, say), which the other side puts back.
export function errorMessage(error) {
  if (!(error instanceof Error) && !(error instanceof DOMException)) return { name: 'Error', message: String(error), fields: {} };
  const fields = {};
  for (const [key, value] of Object.entries(error)) {
    if (value === null || ['string', 'number', 'boolean'].includes(typeof value)) fields[key] = value;
  }
  delete fields.name;
  delete fields.message;
  return { name: error.name, message: error.message, fields };
}

const BUILT_IN = { Error, RangeError, TypeError };

// The Error a worker's errorMessage stands for: of the class of its name
// among `classes` (or the built-in ones), else a plain Error of that name,
// as a browser's read errors reach the module.
export function errorFrom({ name, message, fields = {} }, classes = {}) {
  const error = new Error(message);
  const type = classes[name] ?? BUILT_IN[name];
  if (type) Object.setPrototypeOf(error, type.prototype);
  if (error.name !== name) error.name = name;
  return Object.assign(error, fields);
}
