// The WebP encoder worker: one request in, one reply out. The page terminates it once it has the reply.
import { preferredWebpBuild } from './encoder-module';
import { webpOptions } from './encoder-options';
import { loadWebpEncoder } from './load-encoder';
import type { WebpReply, WebpRequest } from './webp-messages';

async function encodeRequest({ pixels, quality }: WebpRequest): Promise<Uint8Array> {
  const encoder = await loadWebpEncoder(preferredWebpBuild());
  const rgba = new Uint8Array(pixels.data.buffer, pixels.data.byteOffset, pixels.data.byteLength);
  const encoded = encoder.encode(rgba, pixels.width, pixels.height, webpOptions(quality));
  if (!encoded) throw new Error('Encoding error.');
  return encoded;
}

self.addEventListener('message', (event: MessageEvent<WebpRequest>) => {
  void encodeRequest(event.data).then(
    (encoded) => reply(encoded),
    // The page learns only that encoding failed; libwebp's reasons are no use to the user.
    () => reply(null),
  );
});

function reply(message: WebpReply): void {
  self.postMessage(message, { transfer: message ? [message.buffer] : [] });
}
