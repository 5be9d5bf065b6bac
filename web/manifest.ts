// The web manifest, which makes the published folder an installable app. Every address is relative to the
// manifest, so the app installs from whatever folder it is published in.

export const webIconSizes = [192, 512] as const;

export function webIconPath(size: number): string {
  return `icons/icon-${size}.png`;
}

export const webManifest = {
  id: './',
  name: 'Tessmora',
  short_name: 'Tessmora',
  start_url: './',
  scope: './',
  display: 'standalone',
  theme_color: '#03090e',
  background_color: '#03090e',
  icons: webIconSizes.map((size) => ({
    src: webIconPath(size),
    sizes: `${size}x${size}`,
    type: 'image/png',
    purpose: 'any',
  })),
};
