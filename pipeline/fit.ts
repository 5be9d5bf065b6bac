export interface Size {
  width: number;
  height: number;
}

// Fits a size within a square edge without ever enlarging it; each side keeps at least one pixel.
export function fitWithin(size: Size, edge: number): Size {
  const scale = Math.min(1, edge / Math.max(size.width, size.height));
  // Math.round sends exact halves up, as intended for these positive values.
  return {
    width: Math.max(1, Math.round(size.width * scale)),
    height: Math.max(1, Math.round(size.height * scale)),
  };
}
