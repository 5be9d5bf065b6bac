// While the studio runs, a file dropped anywhere in the window but the drop zone is neither opened nor navigated
// to by the web view: drag-over and drop of files have their default action prevented window-wide. Beside the zone
// (a drag-over nobody took) the drop effect is "none", so no drop follows and the desktop shell reads no file.
export function carriesFiles(transfer: Pick<DataTransfer, 'types'> | null): boolean {
  return transfer !== null && Array.from(transfer.types).includes('Files');
}

export function installFileDropGuard(target: EventTarget): () => void {
  const guard = (event: Event) => {
    const transfer = (event as DragEvent).dataTransfer;
    if (!carriesFiles(transfer) || event.defaultPrevented) return;
    event.preventDefault();
    if (event.type === 'dragover' && transfer) transfer.dropEffect = 'none';
  };
  target.addEventListener('dragover', guard);
  target.addEventListener('drop', guard);
  return () => {
    target.removeEventListener('dragover', guard);
    target.removeEventListener('drop', guard);
  };
}
