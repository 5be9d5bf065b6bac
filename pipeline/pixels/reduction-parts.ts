// A reduction is split between two workers: the interface thread waits for it, and a batch runs on both cores of
// a small machine. Each worker gets the source rows its half draws on: the Lanczos-3 kernel reaches 3 source pixels
// each way, widened by the reduction (resample.cpp), and the module refuses a band that falls short.
const KERNEL_REACH = 3;

// Target rows firstRow to firstRow + rowCount, drawn from source rows bandFirst to bandEnd.
export interface ReductionPart {
  firstRow: number;
  rowCount: number;
  bandFirst: number;
  bandEnd: number;
}

function partOf(height: number, toHeight: number, firstRow: number, rowCount: number): ReductionPart {
  const scale = height / toHeight;
  const reach = KERNEL_REACH * scale;
  const bandFirst = Math.max(0, Math.floor((firstRow + 0.5) * scale - reach) - 1);
  const bandEnd = Math.min(height, Math.ceil((firstRow + rowCount - 0.5) * scale + reach) + 2);
  return { firstRow, rowCount, bandFirst, bandEnd };
}

// The two halves of a reduction from `height` to `toHeight` rows; one part when there is a single row.
export function reductionHalves(height: number, toHeight: number): [ReductionPart] | [ReductionPart, ReductionPart] {
  if (toHeight < 2) return [{ firstRow: 0, rowCount: toHeight, bandFirst: 0, bandEnd: height }];
  const half = Math.ceil(toHeight / 2);
  return [partOf(height, toHeight, 0, half), partOf(height, toHeight, half, toHeight - half)];
}
