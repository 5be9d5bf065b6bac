import { describe, expect, it } from 'vitest';
import { nextZoomStop, shownLevel, wheelZoomFactor } from './zoom-levels';

describe('zoom stops', () => {
  it.each([
    ['from a small fit in to the first stop', 0.0798, 'in', 0.125],
    ['from a stop in to the next', 0.125, 'in', 0.25],
    ['from 100 % in', 1, 'in', 2],
    ['from a wheel level in to the stop above', 3, 'in', 4],
    ['from just below the largest in to it', 7.9, 'in', 8],
    ['at the largest, nowhere further', 8, 'in', 8],
    ['from a level within rounding of a stop in past it', 0.9999999, 'in', 2],
    ['from a wheel level out to the stop below', 3, 'out', 2],
    ['from a fit between stops out to the stop below', 0.3, 'out', 0.25],
    ['from a level within rounding of 100 % out past it', 1.0000001, 'out', 0.5],
    ['from the smallest stop out to nothing (fit)', 0.125, 'out', 0],
  ] as const)('%s', (_, level, direction, expected) => {
    expect(nextZoomStop(level, direction)).toBe(expected);
  });
});

describe('wheel zoom', () => {
  it.each([
    ['a pinch opening by 10 pixels', -10, 0, true, Math.exp(0.1)],
    ['a pinch closing by 10 pixels', 10, 0, true, Math.exp(-0.1)],
    ['a mouse wheel notch of 100 pixels towards the user', -100, 0, false, Math.exp(1 / 3)],
    ['three lines away from the user', 3, 1, false, Math.exp(-48 / 300)],
    ['a huge pinch, at most doubling', -500, 0, true, 2],
    ['a whole page away, at most halving', 1, 2, false, 0.5],
  ])('%s', (_, deltaY, deltaMode, pinch, factor) => {
    expect(wheelZoomFactor(deltaY, deltaMode, pinch)).toBeCloseTo(factor, 12);
  });
});

describe('the level as shown', () => {
  it.each([
    [0.0798, 0.08],
    [0.004, 0.01],
    [1, 1],
    [1.2345, 1.23],
    [8, 8],
  ])('%f shows as %f', (level, shown) => {
    expect(shownLevel(level)).toBe(shown);
  });
});
