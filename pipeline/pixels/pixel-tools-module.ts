// What both builds of the pixel tools module offer once instantiated (bindings.cpp). Each takes its input: the
// array's buffer is released once the module has copied its bytes, as the engine allows (ArrayBuffer's transfer).
export interface PixelToolsModule {
  // The rows firstRow to firstRow + rowCount of an image of width × height reduced to toWidth × toHeight pixels with
  // a Lanczos-3 filter, over white with `whiteMatte`, from `rgba`: the image's rows bandFirst to bandFirst +
  // bandRows, every row the part draws on among them. Parts reduced apart join into exactly the whole. Undefined when
  // the sizes are not a reduction, the rows lie outside it, the band falls short or memory runs out.
  reduce(
    rgba: Uint8Array,
    width: number,
    height: number,
    bandFirst: number,
    bandRows: number,
    toWidth: number,
    toHeight: number,
    whiteMatte: boolean,
    firstRow: number,
    rowCount: number,
  ): Uint8Array | undefined;
  // Writes width × height straight-alpha pixels (those just put on the canvas) as small as they allow, ahead of the
  // canvas's PNG of them; false when memory runs out.
  writeAhead(rgba: Uint8Array, width: number, height: number): boolean;
  // A smaller PNG file of exactly the same pixels, or undefined when there is none (a file that is not a canvas's
  // PNG, no saving, memory run out): what was written ahead where the file holds those very pixels.
  optimisePng(png: Uint8Array): Uint8Array | undefined;
}
