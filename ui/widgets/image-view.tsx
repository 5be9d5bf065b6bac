import type { Ref } from 'preact';
import { useEffect, useState } from 'preact/hooks';

interface ImageViewProps {
  readonly bytes: Blob;
  readonly alt: string;
  // Receives the image element, for those who measure it.
  readonly imageRef?: Ref<HTMLImageElement>;
}

interface Shown {
  readonly bytes: Blob;
  readonly url: string;
}

// Shows image bytes through one object URL of its own, made when the view appears and again for other bytes;
// the previous URL is released first, and the last one when the view goes away. Until the URL exists (and while
// it belongs to earlier bytes) nothing is shown.
export function ImageView({ bytes, alt, imageRef }: ImageViewProps) {
  const [shown, setShown] = useState<Shown | null>(null);
  useEffect(() => {
    const url = URL.createObjectURL(bytes);
    setShown({ bytes, url });
    return () => URL.revokeObjectURL(url);
  }, [bytes]);
  return shown?.bytes === bytes ? <img ref={imageRef} src={shown.url} alt={alt} /> : null;
}
