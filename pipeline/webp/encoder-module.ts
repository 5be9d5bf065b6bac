import type { WebpEncoderOptions } from './encoder-options';

// What both builds of the encoder module offer once instantiated.
export interface WebpEncoderModule {
  // A new byte array with the complete WebP file, or undefined when libwebp refuses or runs out of memory.
  encode(rgba: Uint8Array, width: number, height: number, options: WebpEncoderOptions): Uint8Array | undefined;
  // The linked libwebp's encoder version, as libwebp packs it (0x010204 for 1.2.4).
  version(): number;
}
