import { expect, it } from 'vitest';
import { fitWithin } from './fit';

it.each([
  [4000, 3000, 1920, 1920, 1440],
  [3000, 4000, 112, 84, 112],
  [1000, 333, 112, 112, 37],
  [100, 50, 112, 100, 50],
  [8192, 1, 112, 112, 1],
  [1000, 5, 500, 500, 3],
  [1000, 250, 2, 2, 1],
  [1200, 800, 1920, 1200, 800],
])('fits %i × %i within %i as %i × %i', (width, height, edge, expectedWidth, expectedHeight) => {
  expect(fitWithin({ width, height }, edge)).toEqual({ width: expectedWidth, height: expectedHeight });
});
