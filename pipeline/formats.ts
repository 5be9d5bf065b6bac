export type ImageFormat = 'jpeg' | 'png' | 'webp';

export const IMAGE_FORMATS: readonly ImageFormat[] = ['jpeg', 'png', 'webp'];

export const MEDIA_TYPES: Readonly<Record<ImageFormat, string>> = {
  jpeg: 'image/jpeg',
  png: 'image/png',
  webp: 'image/webp',
};

// Extensions given to converted files.
export const OUTPUT_EXTENSIONS: Readonly<Record<ImageFormat, string>> = {
  jpeg: 'jpg',
  png: 'png',
  webp: 'webp',
};
