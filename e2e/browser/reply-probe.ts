const post = self.postMessage.bind(self);
self.postMessage = (message: unknown, options?: WindowPostMessageOptions) => {
  post(message, options);
  post({ replyDetached: message instanceof Uint8Array ? message.buffer.byteLength === 0 : null });
};
