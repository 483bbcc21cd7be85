// The requests sent to one worker and not yet answered: each gets an id,
// hears its progress, and settles with the worker's answer or, when the
// worker ends, with the reason it ended.
export class Waiting {
  #requests = new Map();
  #next = 1;

  // Sends a request through send(id) and resolves with its answer.
  add(send, onProgress) {
    const id = this.#next++;
    return new Promise((resolve, reject) => {
      this.#requests.set(id, { resolve, reject, onProgress });
      send(id);
    });
  }

  // Takes one message of the worker's; errors become Errors through toError.
  // False when it answers no request of these.
  answer(data, toError) {
    const request = this.#requests.get(data.id);
    if (!request) return false;
    if (data.progress) {
      request.onProgress?.(data.progress);
      return true;
    }
    this.#requests.delete(data.id);
    if (data.error) request.reject(toError(data.error));
    else request.resolve(data.result);
    return true;
  }

  failAll(reason) {
    for (const request of this.#requests.values()) request.reject(reason);
    this.#requests.clear();
  }
}
