import { describe, expect, it } from 'vitest';
import { cachedFiles, type BuiltFile } from './cached-files';

const file = (fileName: string): BuiltFile => ({ fileName, role: 'file' });

describe('cachedFiles', () => {
  it('lists a full build in the order the offline cache script keeps it', () => {
    // Shuffled the way a bundler may hand them over; the scripts keep their relative order.
    const built: BuiltFile[] = [
      file('icons/icon-512.png'),
      file('assets/webp_enc_simd-CFvKQ_80.wasm'),
      { fileName: 'assets/index-BViaQR91.js', role: 'entry' },
      file('manifest.webmanifest'),
      { fileName: 'assets/save-dialog-C2bq1x0e.js', role: 'chunk' },
      file('assets/webp_enc-Bvm-Ftor.js'),
      file('assets/index-BknUT5D8.css'),
      { fileName: 'sw.js', role: 'entry' },
      file('index.html'),
      { fileName: 'assets/write-file-Ba9xQ1cd.js', role: 'chunk' },
      file('assets/webp.worker-DHISBQey.js'),
      file('icons/icon-192.png'),
      file('assets/webp_enc_simd-Bdur-csi.js'),
      file('assets/crestmark-DK_UCPkg.svg'),
      file('assets/webp_enc-BpZvKflB.wasm'),
    ];
    expect(cachedFiles(built, 'sw.js')).toEqual([
      'assets/index-BViaQR91.js',
      'assets/save-dialog-C2bq1x0e.js',
      'assets/write-file-Ba9xQ1cd.js',
      'assets/crestmark-DK_UCPkg.svg',
      'assets/index-BknUT5D8.css',
      'assets/webp.worker-DHISBQey.js',
      'assets/webp_enc-BpZvKflB.wasm',
      'assets/webp_enc-Bvm-Ftor.js',
      'assets/webp_enc_simd-Bdur-csi.js',
      'assets/webp_enc_simd-CFvKQ_80.wasm',
      'index.html',
      'manifest.webmanifest',
      'icons/icon-192.png',
      'icons/icon-512.png',
    ]);
  });

  it('keeps the chunks of the page in the order the bundler emitted them', () => {
    const built: BuiltFile[] = [
      { fileName: 'assets/write-file-A.js', role: 'chunk' },
      { fileName: 'assets/index-Z.js', role: 'entry' },
      { fileName: 'assets/save-dialog-B.js', role: 'chunk' },
    ];
    expect(cachedFiles(built, 'sw.js')).toEqual([
      'assets/index-Z.js',
      'assets/write-file-A.js',
      'assets/save-dialog-B.js',
    ]);
  });

  it('lists files it has no place for last, by name, so nothing built is left out', () => {
    expect(cachedFiles([file('robots.txt'), file('index.html'), file('favicon.ico')], 'sw.js')).toEqual([
      'index.html',
      'favicon.ico',
      'robots.txt',
    ]);
  });
});
