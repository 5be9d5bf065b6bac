// The files the offline cache script keeps, in the order it lists them: the page's own scripts as the bundler
// emitted them (the entry, then the chunks it loads on demand), the other built files under assets/ by name, then
// the page document, the manifest and the icons.

export interface BuiltFile {
  // Path relative to the built folder, with "/" as separator.
  readonly fileName: string;
  // Scripts of the page's bundle; everything else (styles, worker builds, modules, images) is a plain file.
  readonly role: 'entry' | 'chunk' | 'file';
}

function rank(file: BuiltFile): number {
  if (file.role === 'entry') return 0;
  if (file.role === 'chunk') return 1;
  if (file.fileName.startsWith('assets/')) return 2;
  if (file.fileName === 'index.html') return 3;
  if (file.fileName === 'manifest.webmanifest') return 4;
  if (file.fileName.startsWith('icons/')) return 5;
  return 6;
}

// Every built file but the offline cache script itself. Scripts keep the bundler's order; the rest go by name in
// byte order, so the list does not depend on the order files were written in.
export function cachedFiles(files: readonly BuiltFile[], offlineScript: string): string[] {
  const listed = files.filter((file) => file.fileName !== offlineScript);
  const position = new Map(listed.map((file, index) => [file.fileName, index]));
  return listed
    .toSorted((a, b) => {
      const byRank = rank(a) - rank(b);
      if (byRank !== 0) return byRank;
      if (a.role !== 'file') return (position.get(a.fileName) ?? 0) - (position.get(b.fileName) ?? 0);
      return a.fileName < b.fileName ? -1 : a.fileName > b.fileName ? 1 : 0;
    })
    .map((file) => file.fileName);
}
