// Characters that some file system refuses in a name, and the control characters U+0000 to U+001F.
// Slash and backslash among them mean a sanitised name never names a folder.
const FORBIDDEN = /[<>:"/\\|?*\u0000-\u001f]/g;

// Replaces each forbidden character by one "_" and changes nothing else, so the length stays the same.
export function sanitizeFileName(name: string): string {
  return name.replace(FORBIDDEN, '_');
}
