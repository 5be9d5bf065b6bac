// How the test pages tell the studio's two kinds of worker apart: the WebP encoder's script is named for WebP, and
// every request to the pixel tools names its job.
export const isWebpWorker = (url: string | URL): boolean => String(url).includes('webp');

export const isPixelToolsRequest = (message: unknown): boolean =>
  typeof message === 'object' && message !== null && 'job' in message;
