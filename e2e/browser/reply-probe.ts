// Registered before the worker's own handler, so it sees each request first: its pixel buffer, which the worker
// should have released by the time it replies.
let requestPixels: ArrayBufferLike | undefined;
self.addEventListener('message', (event: MessageEvent<{ pixels?: { data?: ArrayBufferView } } | null>) => {
  requestPixels = event.data?.pixels?.data?.buffer;
});

const post = self.postMessage.bind(self);
self.postMessage = (message: unknown, options?: WindowPostMessageOptions) => {
  post(message, options);
  post({
    replyDetached: message instanceof Uint8Array ? message.buffer.byteLength === 0 : null,
    pixelsReleased: requestPixels ? requestPixels.byteLength === 0 : null,
  });
};
