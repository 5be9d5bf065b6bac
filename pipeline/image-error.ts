// The pipeline's one error type. Its code is the only data it carries: the studio turns the code into a
// catalog text when it shows it, and adds the file name itself.
export const IMAGE_ERROR_CODES = [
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
] as const;

export type ImageErrorCode = (typeof IMAGE_ERROR_CODES)[number];

export class ImageError extends Error {
  override readonly name = 'ImageError';
  readonly code: ImageErrorCode;

  constructor(code: ImageErrorCode) {
    super(code);
    this.code = code;
  }
}

export function isImageError(error: unknown): error is ImageError {
  return error instanceof ImageError;
}
