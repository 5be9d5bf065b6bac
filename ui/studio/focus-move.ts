// Keyboard focus that the studio moves itself is shown as a keyboard move is, with the focus ring: the user must see
// where it went. Engines ring a focus moved by a script only after keyboard use, and WebKitGTK not even then once a
// native dialog has had the focus, so the element is marked (data-focus-moved, which the style sheet rings while the
// element has the focus) until it loses the focus.
const MARK = 'data-focus-moved';

export function moveFocus(element: HTMLElement): void {
  element.setAttribute(MARK, '');
  element.addEventListener('blur', () => element.removeAttribute(MARK), { once: true });
  element.focus();
  // A disabled element takes no focus: no mark stays for a later focus by the pointer.
  if (element.ownerDocument.activeElement !== element) element.removeAttribute(MARK);
}

// The element that has the keyboard focus, or null while nothing does (the document's body has it then).
export function focusedElement(): HTMLElement | null {
  const focused = document.activeElement;
  return focused instanceof HTMLElement && focused !== document.body ? focused : null;
}
