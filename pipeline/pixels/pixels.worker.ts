// The pixel tools worker: one reply for each request, in order, from a module instance it keeps for the series.
// Each transferred buffer is released once the module has its copy: the worker lives for a whole run.
import { releaseBuffer } from '../buffer-release';
import { preferredBuild } from '../wasm/module-build';
import { loadPixelTools } from './load-pixel-tools';
import type { PixelToolsModule } from './pixel-tools-module';
import type { PixelReply, PixelRequest } from './pixel-messages';

let tools: Promise<PixelToolsModule> | undefined;

async function answer(request: PixelRequest): Promise<Uint8Array | undefined> {
  const input =
    request.job === 'reduce' ? request.band.data : request.job === 'writeAhead' ? request.pixels.data : request.png;
  try {
    tools ??= loadPixelTools(preferredBuild(), request.compiled);
    const loaded = await tools;
    const bytes = new Uint8Array(input.buffer, input.byteOffset, input.byteLength);
    if (request.job === 'optimisePng') return loaded.optimisePng(bytes);
    if (request.job === 'writeAhead')
      return loaded.writeAhead(bytes, request.pixels.width, request.pixels.height) ? new Uint8Array(0) : undefined;
    const { band, bandFirst, height, toWidth, toHeight, whiteMatte, firstRow, rowCount } = request;
    return loaded.reduce(
      bytes,
      band.width,
      height,
      bandFirst,
      band.height,
      toWidth,
      toHeight,
      whiteMatte,
      firstRow,
      rowCount,
    );
  } finally {
    releaseBuffer(input.buffer);
  }
}

self.addEventListener('message', (event: MessageEvent<PixelRequest>) => {
  void answer(event.data).then(
    (bytes) => reply(bytes ?? null),
    () => reply(null),
  );
});

function reply(message: PixelReply): void {
  self.postMessage(message, { transfer: message ? [message.buffer] : [] });
}
