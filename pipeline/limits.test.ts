import { describe, expect, it } from 'vitest';
import { ImageError } from './image-error';
import { checkImageDimensions } from './limits';

describe('checkImageDimensions', () => {
  it.each([
    [8192, 3906],
    [8000, 4000],
    [5656, 5656],
    [8192, 1],
    [1, 8192],
    [1, 1],
  ])('accepts %i × %i', (width, height) => {
    expect(() => checkImageDimensions(width, height)).not.toThrow();
  });

  it.each([
    [8192, 3907],
    [5657, 5657],
    [8193, 1],
    [1, 8193],
    [0, 100],
    [100, 0],
    [4294967295, 1],
    [4294967295, 4294967295],
  ])('refuses %i × %i with dimensions', (width, height) => {
    expect(() => checkImageDimensions(width, height)).toThrow(ImageError);
    try {
      checkImageDimensions(width, height);
    } catch (error) {
      expect((error as ImageError).code).toBe('dimensions');
      expect((error as ImageError).name).toBe('ImageError');
      expect((error as ImageError).message).toBe('dimensions');
    }
  });
});
