import { describe, expect, it } from 'vitest';
import { IMAGE_ERROR_CODES, ImageError, isImageError } from './image-error';

describe('ImageError', () => {
  it('has the thirteen codes in the order of their catalog entries', () => {
    expect(IMAGE_ERROR_CODES).toEqual([
      'dimensions',
      'damaged',
      'animated',
      'unsupported',
      'decode',
      'canvas',
      'encode',
      'fileTooLarge',
      'format',
      'webpEncode',
      'webpStart',
      'webpResponse',
      'outputQueueFull',
    ]);
  });

  it('carries its code as its only data and is told apart by its type', () => {
    const error = new ImageError('webpStart');
    expect([error.name, error.code, error.message]).toEqual(['ImageError', 'webpStart', 'webpStart']);
    expect(isImageError(error)).toBe(true);
    expect(isImageError(Object.assign(new Error('webpStart'), { name: 'ImageError', code: 'webpStart' }))).toBe(false);
  });
});
