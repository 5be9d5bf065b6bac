// Bytes cross between a test and its page as Base64 text, the one form that WebDriver and page calls carry.

export function toBase64(bytes: Uint8Array): string {
  let text = '';
  // In slices, since spreading a whole large buffer into one call overflows the argument limit.
  for (let i = 0; i < bytes.length; i += 0x8000) text += String.fromCharCode(...bytes.subarray(i, i + 0x8000));
  return btoa(text);
}

export function fromBase64(text: string): Uint8Array<ArrayBuffer> {
  const binary = atob(text);
  const bytes = new Uint8Array(binary.length);
  for (let i = 0; i < binary.length; i += 1) bytes[i] = binary.charCodeAt(i);
  return bytes;
}
