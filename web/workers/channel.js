// The module's side of a channel to one worker: call.NAME(args, onProgress,
// transfer) for each request the worker's list names, resolving with its
// answer; notify.NAME(args, transfer) for each notice; the worker's events
// go to onEvent. Stopping the worker fails whatever still waits on it.
// Made here rather than with comlink: a cancelled save ends its workers,
// and what waits on them must fail, which comlink's calls never do; errors
// must keep their fields (a failure's code); and the worker's one list of
// names, not any property asked for, says what it answers.
import { errorFrom } from './messages.js';
import { Waiting } from './waiting.js';

export class Channel {
  #worker;
  #waiting = new Waiting();
  #errors;
  #onEvent;

  // url: the worker's script; operations: its { requests, notices, events };
  // errors: the classes its errors are made of again, by name.
  constructor(url, name, operations, { errors = {}, onEvent = () => {} } = {}) {
    this.#worker = new Worker(url);
    this.#errors = errors;
    this.#onEvent = onEvent;
    this.stopped = false;
    this.status = {};
    this.call = Object.fromEntries(operations.requests.map((op) => [op, (args, onProgress, transfer = []) =>
      this.#waiting.add((id) => this.#worker.postMessage({ id, op, args }, transfer), onProgress)]));
    this.notify = Object.fromEntries((operations.notices ?? []).map((op) => [op, (args, transfer = []) =>
      this.#worker.postMessage({ op, args }, transfer)]));
    this.#worker.onmessage = ({ data }) => this.#take(data);
    this.#worker.onerror = (event) => {
      event.preventDefault();
      this.stop(new Error(`${name} failed: ${event.message ?? 'worker error'}`));
    };
  }

  #take(data) {
    if (data.event !== undefined) {
      this.#onEvent(data.event, data.args);
      return;
    }
    if (data.status !== undefined) this.status = data.status;
    this.#waiting.answer(data, (error) => errorFrom(error, this.#errors));
  }

  // Ends the worker at once; whatever still waits on it fails with reason.
  stop(reason) {
    this.stopped = true;
    this.#worker.terminate();
    this.#waiting.failAll(reason);
  }
}
