import { entryText, joinedLines, type DeferredLine } from '../i18n/deferred-text';
import { ERROR_LINES_SHOWN, type StatusNotice } from './state';

// The outcome of one import: its error lines (at most four, then a count of the rest), or how many images were
// added when nothing went wrong; then a note for each dropped folder whose other entries were skipped (at most
// four). The notes never make an import an error.
export function importNotice(
  lines: readonly DeferredLine[],
  addedCount: number,
  notes: readonly DeferredLine[] = [],
): StatusNotice {
  const shownNotes = notes.slice(0, ERROR_LINES_SHOWN);
  if (lines.length === 0) {
    const done = entryText('addingDone', addedCount);
    return { tone: 'info', text: shownNotes.length === 0 ? done : joinedLines([done, ...shownNotes]) };
  }
  const shown = lines.slice(0, ERROR_LINES_SHOWN);
  const rest = lines.length - shown.length;
  return {
    tone: 'error',
    text: joinedLines([...shown, ...(rest > 0 ? [entryText('extraErrors', rest)] : []), ...shownNotes]),
  };
}
