// A worker that answers every request as an encoder that failed would.
self.addEventListener('message', () => self.postMessage(null));
