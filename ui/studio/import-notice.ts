import { entryText, joinedLines, type DeferredLine } from '../i18n/deferred-text';
import { ERROR_LINES_SHOWN, type StatusNotice } from './state';

// The outcome of one import: its error lines (at most four, then a count of the rest), or how many images were
// added when nothing went wrong.
export function importNotice(lines: readonly DeferredLine[], addedCount: number): StatusNotice {
  if (lines.length === 0) return { tone: 'info', text: entryText('addingDone', addedCount) };
  const shown = lines.slice(0, ERROR_LINES_SHOWN);
  const rest = lines.length - shown.length;
  return { tone: 'error', text: joinedLines(rest > 0 ? [...shown, entryText('extraErrors', rest)] : shown) };
}
