// The WebP encoder worker: one reply for each request, in order. It instantiates the module on the first request,
// from the compiled module the page sends along (or, without one, from the module file), and keeps it for the next
// ones; the page terminates the worker when its series of encodes is over.
import { releaseBuffer } from '../buffer-release';
import { preferredBuild } from '../wasm/module-build';
import type { WebpEncoderModule } from './encoder-module';
import { webpOptions } from './encoder-options';
import { loadWebpEncoder } from './load-encoder';
import type { WebpReply, WebpRequest } from './webp-messages';

let encoder: Promise<WebpEncoderModule> | undefined;

// The encoder copies the pixels into its own memory, so the transferred buffer is released once it has encoded, or
// failed: the worker lives for a whole run, and each buffer holds one rendered canvas.
async function encodeRequest({ pixels, quality, compiled }: WebpRequest): Promise<Uint8Array> {
  try {
    encoder ??= loadWebpEncoder(preferredBuild(), compiled);
    const rgba = new Uint8Array(pixels.data.buffer, pixels.data.byteOffset, pixels.data.byteLength);
    const encoded = (await encoder).encode(rgba, pixels.width, pixels.height, webpOptions(quality));
    if (!encoded) throw new Error('Encoding error.');
    return encoded;
  } finally {
    releaseBuffer(pixels.data.buffer);
  }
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
