// What both builds of the pixel tools module offer once instantiated (bindings.cpp). Each takes its input: the
// array's buffer is released once the module has copied its bytes, as the engine allows (ArrayBuffer's transfer).
export interface PixelToolsModule {
  // `rgba` reduced from width × height to toWidth × toHeight pixels with a Lanczos-3 filter, over white with
  // `whiteMatte`; undefined when the sizes are not a reduction or memory runs out.
  reduce(rgba: Uint8Array, width: number, height: number, toWidth: number, toHeight: number, whiteMatte: boolean): Uint8Array | undefined;
  // A smaller PNG file of exactly the same pixels, or undefined when there is none (a file that is not a canvas's
  // PNG, no saving, memory run out).
  optimisePng(png: Uint8Array): Uint8Array | undefined;
}
